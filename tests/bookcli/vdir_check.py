#!/usr/bin/env python3
"""orinote-book export --vdir read by the address book khard and by
python3-vobject: every row listed with its name and its first e-mail first,
every card valid and named after its UID; a second export touches only what
changed and nothing that is not its own."""
import ast
import glob
import os
import subprocess
import sys
import tempfile

import vobject

TOOL = sys.argv[1]
KHARD = sys.argv[2] if len(sys.argv) > 2 else 'khard'
FILES = ['net.data'] + ['net%d.data' % k for k in range(2, 8)]
NONE = '(名前なし)'
ROWS = [
    ['山田 太郎', 'taro@example.jp', 'taro2@example.jp', 'https://example.jp/~taro', 'メモ', '', ''],
    ['佐藤　花子', '', 'hanako@example.jp', '', '', '', ''],
    ['John Smith', 'john@example.com', 'js@example.com', '', '', '', ''],
    ['Doe, John', 'doe@example.com', '', '', '', '', ''],
    ['', 'nobody@example.jp', '', '', '', 'x', ''],
    ['', '', '', 'https://only.example/', '', '', ''],
    ['', '', '', '', '', '', '覚え書きだけ'],
    ['', '', '', '', '', '', ''],
    ['同じ 行', 'same@example.jp', '', '', '', '', ''],
    ['同じ 行', 'same@example.jp', '', '', '', '', ''],
]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def write_book(folder, rows):
    for k, name in enumerate(FILES):
        with open(os.path.join(folder, name), 'wb') as f:
            for row in rows:
                f.write(b'"' + row[k].encode('cp932') + b'"\r\n')


def export(book, *arguments):
    return subprocess.run([TOOL, '--dir', book, 'export', '--format', 'vcard'] + list(arguments),
                          capture_output=True)


def snapshot(folder):
    """Each file's name with its inode, change time and bytes."""
    files = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        st = os.stat(path)
        with open(path, 'rb') as f:
            files[name] = (st.st_ino, st.st_mtime_ns, f.read())
    return files


def khard_list(home, cards):
    """khard's own listing of the folder: uid -> (formatted name, shown e-mail, all e-mails)."""
    config = os.path.join(home, 'khard')
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, 'khard.conf'), 'w') as f:
        f.write('[addressbooks]\n[[orinote]]\npath = %s\n[general]\ndefault_action = list\n' % cards)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home)
    done = subprocess.run([KHARD, 'list', '--parsable', '--fields', 'uid,formatted_name,email,emails'],
                          capture_output=True, env=env)
    err = done.stderr.decode('utf-8', 'replace')
    check(done.returncode == 0 and 'will not be available' not in err, 'khard: ' + err)
    listed = {}
    for line in done.stdout.decode('utf-8').splitlines():
        uid, name, shown, emails = line.split('\t')
        listed[uid] = (name, shown, [m for ms in ast.literal_eval(emails or '{}').values() for m in ms])
    return listed


with tempfile.TemporaryDirectory() as tmp:
    book = os.path.join(tmp, 'book')
    cards = os.path.join(tmp, 'cards')  # made by the export
    os.mkdir(book)
    write_book(book, ROWS)
    done = export(book, '--vdir', cards)
    check(done.returncode == 0, 'export: ' + done.stderr.decode('utf-8', 'replace'))
    check(done.stdout == b'', 'nothing on standard output')

    # vobject: one valid card per file, named after its UID, in row order of the stream export.
    stream = export(book, '-o', '-').stdout.decode('utf-8')
    uids = [card.uid.value for card in vobject.readComponents(stream)]
    check(len(uids) == len(ROWS) and len(set(uids)) == len(ROWS), 'one UID per row: %r' % uids)
    check(sorted(os.listdir(cards)) == sorted(u + '.vcf' for u in uids), 'one UID.vcf per card')
    for uid in uids:
        with open(os.path.join(cards, uid + '.vcf'), encoding='utf-8') as f:
            try:
                card = vobject.readOne(f.read())
                card.validate(raiseException=True)
                check(card.uid.value == uid, '%s.vcf holds UID %s' % (uid, card.uid.value))
            except Exception as error:  # vobject raises several kinds
                failures.append('%s.vcf: %r' % (uid, error))

    # khard: every row, its name, its e-mails, the first one shown.
    listed = khard_list(os.path.join(tmp, 'home'), cards)
    check(sorted(listed) == sorted(uids), 'khard lists %d of %d rows' % (len(listed), len(ROWS)))
    for uid, row in zip(uids, ROWS):
        if uid not in listed:
            continue
        name, shown, emails = listed[uid]
        mails = [m for m in row[1:3] if m]
        fn = next((v for v in row if v), NONE)
        check(name == fn, 'khard name %r for %r' % (name, fn))
        check(sorted(emails) == sorted(mails), 'khard e-mails %r for %r' % (emails, mails))
        check(shown.endswith(mails[0]) if mails else shown == '', 'khard shows %r first for %r' % (shown, mails))

    # Again after changes: only a changed card and a new row's card are written,
    # a file that is not a card of the book stays as it is.
    with open(os.path.join(cards, 'keep.txt'), 'wb') as f:
        f.write(b'mine')
    with open(os.path.join(cards, uids[0] + '.vcf'), 'ab') as f:
        f.write(b'\r\n')
    before = snapshot(cards)
    write_book(book, ROWS + [['新しい 行', 'new@example.jp', '', '', '', '', '']])
    done = export(book, '--vdir', cards)
    check(done.returncode == 0, 'second export: ' + done.stderr.decode('utf-8', 'replace'))
    after = snapshot(cards)
    added = set(after) - set(before)
    check(len(added) == 1 and set(before) <= set(after), 'one card added: %r' % added)
    for name, (inode, mtime, data) in before.items():
        untouched = after[name] == (inode, mtime, data)
        check(untouched != (name == uids[0] + '.vcf'), '%s %s' % (name, 'untouched' if untouched else 'rewritten'))
    check(not after[uids[0] + '.vcf'][2].endswith(b'\r\n\r\n'), 'the changed card holds the card again')
    check(not glob.glob(os.path.join(cards, '.*')), 'no staged file left behind')

    # Refused: a file as the folder, the book's hidden folder.
    with open(os.path.join(tmp, 'plain'), 'wb') as f:
        f.write(b'x')
    os.mkdir(os.path.join(book, '.orinote'))
    for target in [os.path.join(tmp, 'plain'), os.path.join(book, '.orinote', 'cards')]:
        done = export(book, '--vdir', target)
        err = done.stderr.decode('utf-8', 'replace')
        check(done.returncode == 1 and os.path.basename(target) in err, '%s: %d %s' % (target, done.returncode, err))
    check(not os.path.exists(os.path.join(book, '.orinote', 'cards')), 'nothing made in .orinote')

for failure in failures:
    print('FAIL:', failure)
sys.exit(1 if failures else 0)
