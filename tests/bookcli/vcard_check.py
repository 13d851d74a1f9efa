#!/usr/bin/env python3
"""orinote-book's vCard output read by a real vCard parser (python3-vobject):
one card per row, FN, N, EMAIL, URL and NOTE equal to the row, and no line
longer than 75 octets or cut inside a UTF-8 sequence."""
import os
import subprocess
import sys
import tempfile

import vobject

TOOL = sys.argv[1]
FILES = ['net.data'] + ['net%d.data' % k for k in range(2, 8)]
LONG = 'オリノートの覚え書き、表ソ能①㈱～－。' * 8
ROWS = [
    ['山田 太郎', 'taro@example.jp', 'taro2@example.jp', 'https://example.jp/~taro', LONG, '', 'a;b,c\\d'],
    ['佐藤　花子', '', 'hanako@example.jp', '', '', '', ''],
    ['', 'nobody@example.jp', '', '', '', 'x', ''],
    ['A' * 100, '', '', 'http://example.com/?a=1,2;3', ' spaced ', 'ｵﾘﾉｰﾄ', LONG],
    ['Anne Marie Smith', 'anne@example.com', '', '', '', '', ''],
    ['', '', '', '', '', '', ''],
]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


with tempfile.TemporaryDirectory() as tmp:
    for k, name in enumerate(FILES):
        with open(os.path.join(tmp, name), 'wb') as f:
            for row in ROWS:
                f.write(b'"' + row[k].encode('cp932') + b'"\r\n')
    out = os.path.join(tmp, 'book.vcf')
    done = subprocess.run([TOOL, '--dir', tmp, 'export', '--format', 'vcard', '-o', out], capture_output=True)
    check(done.returncode == 0, 'export: ' + done.stderr.decode('utf-8', 'replace'))
    with open(out, 'rb') as f:
        data = f.read()

check(data.endswith(b'\r\n') and b'\n' not in data.replace(b'\r\n', b''), 'lines end in CR LF')
lines = data.split(b'\r\n')[:-1]
for number, line in enumerate(lines, 1):
    check(len(line) <= 75, 'line %d has %d octets' % (number, len(line)))
    try:
        line.decode('utf-8')
    except UnicodeDecodeError:
        failures.append('line %d cuts a UTF-8 sequence' % number)
check(any(line.startswith(b' ') for line in lines), 'long lines were folded')

cards = list(vobject.readComponents(data.decode('utf-8')))
check(len(cards) == len(ROWS), '%d cards for %d rows' % (len(cards), len(ROWS)))
for number, (card, row) in enumerate(zip(cards, ROWS), 1):
    name, mail, mail2, url, others = row[0], row[1], row[2], row[3], row[4:]
    contents = card.contents
    values = lambda key: [line.value for line in contents.get(key, [])]
    check(values('version') == ['4.0'], 'card %d: version' % number)
    check(values('fn') == [name or mail or mail2], 'card %d: FN %r' % (number, values('fn')))
    check(values('email') == [m for m in (mail, mail2) if m], 'card %d: EMAIL %r' % (number, values('email')))
    check(values('url') == ([url] if url else []), 'card %d: URL %r' % (number, values('url')))
    note = '\n'.join(others) if any(others) else None
    check(values('note') == ([note] if note is not None else []), 'card %d: NOTE %r' % (number, values('note')))
    parts = name.replace('\u3000', ' ').split(' ')
    if len(parts) == 2 and all(parts):
        check('n' in contents, 'card %d: N' % number)
        if 'n' in contents:
            n = contents['n'][0].value
            check((n.family, n.given) == (parts[0], parts[1]), 'card %d: N %r %r' % (number, n.family, n.given))
    else:
        check('n' not in contents, 'card %d: no N' % number)

for failure in failures:
    print('FAIL:', failure)
sys.exit(1 if failures else 0)
