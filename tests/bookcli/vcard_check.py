#!/usr/bin/env python3
"""orinote-book's vCard output read by a real vCard parser (python3-vobject):
one valid card per row with its own UID, FN never empty, N only for a
Japanese name in two parts, the first e-mail preferred, NOTE of the filled
free fields, and no line longer than 75 octets or cut inside a UTF-8 sequence."""
import os
import subprocess
import sys
import tempfile

import vobject

TOOL = sys.argv[1]
FILES = ['net.data'] + ['net%d.data' % k for k in range(2, 8)]
LONG = 'オリノートの覚え書き、表ソ能①㈱～－。' * 8
NONE = '(名前なし)'
# Each row with the (family, given) name its N should hold, if any.
ROWS = [
    (['山田 太郎', 'taro@example.jp', 'taro2@example.jp', 'https://example.jp/~taro', LONG, '', 'a;b,c\\d'],
     ('山田', '太郎')),
    (['佐藤　花子', '', 'hanako@example.jp', '', '', '', ''], ('佐藤', '花子')),
    (['', 'nobody@example.jp', '', '', '', 'x', ''], None),
    (['A' * 100, '', '', 'http://example.com/?a=1,2;3', ' spaced ', 'ｵﾘﾉｰﾄ', LONG], None),
    (['Anne Marie Smith', 'anne@example.com', '', '', '', '', ''], None),
    (['John Smith', '', '', '', '', '', ''], None),
    (['Doe, John', '', '', '', '', '', ''], None),
    (['', '', '', 'https://only.example/', '', '', ''], None),
    (['', '', '', '', '', '', 'only a note'], None),
    (['', '', '', '', '', '', ''], None),
    (['', '', '', '', '', '', ''], None),
]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


with tempfile.TemporaryDirectory() as tmp:
    for k, name in enumerate(FILES):
        with open(os.path.join(tmp, name), 'wb') as f:
            for row, _ in ROWS:
                f.write(b'"' + row[k].encode('cp932') + b'"\r\n')
    out = os.path.join(tmp, 'book.vcf')
    exports = []
    for _ in range(2):
        done = subprocess.run([TOOL, '--dir', tmp, 'export', '--format', 'vcard', '-o', out], capture_output=True)
        check(done.returncode == 0, 'export: ' + done.stderr.decode('utf-8', 'replace'))
        with open(out, 'rb') as f:
            exports.append(f.read())
    data = exports[0]
    check(exports[1] == data, 'a second export is the same, UIDs and all')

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
uids = set()
for number, (card, (row, n)) in enumerate(zip(cards, ROWS), 1):
    name, mail, mail2, url, others = row[0], row[1], row[2], row[3], row[4:]
    contents = card.contents
    values = lambda key: [line.value for line in contents.get(key, [])]
    try:
        card.validate(raiseException=True)
    except Exception as error:  # vobject raises several kinds
        failures.append('card %d does not validate: %r' % (number, error))
    check(values('version') == ['4.0'], 'card %d: version' % number)
    uid = values('uid')
    check(len(uid) == 1 and uid[0] and uid[0] not in uids, 'card %d: UID %r' % (number, uid))
    uids.update(uid)
    fn = next((v for v in [name, mail, mail2, url] + others if v), NONE)
    check(values('fn') == [fn], 'card %d: FN %r' % (number, values('fn')))
    mails = [m for m in (mail, mail2) if m]
    check(values('email') == mails, 'card %d: EMAIL %r' % (number, values('email')))
    prefs = [line.params.get('PREF') for line in contents.get('email', [])]
    check(prefs == ([['1']] + [None] * (len(mails) - 1) if mails else []), 'card %d: PREF %r' % (number, prefs))
    check(values('url') == ([url] if url else []), 'card %d: URL %r' % (number, values('url')))
    note = '\n'.join(o for o in others if o)
    check(values('note') == ([note] if note else []), 'card %d: NOTE %r' % (number, values('note')))
    if n:
        got = (contents['n'][0].value.family, contents['n'][0].value.given) if 'n' in contents else None
        check(got == n, 'card %d: N %r' % (number, got))
    else:
        check('n' not in contents, 'card %d: no N' % number)

for failure in failures:
    print('FAIL:', failure)
sys.exit(1 if failures else 0)
