#!/usr/bin/env python3
"""orinote-book's JSON export read by Python's json module with a hook that
keeps the order of keys: every row's keys are the column headings in the
columns' order, values as stored, for both books."""
import json
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
BOOKS = {
    'main': (['net.data'] + ['net%d.data' % k for k in range(2, 8)],
             ['名前', 'E-mail', 'E-mail(2', 'URL', 'その他1', 'その他2', 'その他3']),
    'second': (['secondstage.data'] + ['secondstage%d.data' % k for k in range(2, 13)], None),
}
VALUES = ['表ソ能 "引用" \\ 終わり', 'a\tb', '', 'ｵﾘﾉｰﾄ①㈱～', '二行目']
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def pairs(items):
    return items  # a list of (key, value) in the order written


for book, (files, headings) in BOOKS.items():
    with tempfile.TemporaryDirectory() as tmp:
        rows = [[VALUES[(r + k) % len(VALUES)] + str(k) for k in range(len(files))] for r in range(3)]
        for k, name in enumerate(files):
            with open(os.path.join(tmp, name), 'wb') as f:
                for row in rows:
                    f.write(b'"' + row[k].encode('cp932') + b'"\r\n')
        csv = subprocess.run([TOOL, '--dir', tmp, 'export', '--book', book], capture_output=True)
        done = subprocess.run([TOOL, '--dir', tmp, 'export', '--book', book, '--format', 'json'], capture_output=True)
        check(done.returncode == 0, '%s: %s' % (book, done.stderr.decode('utf-8', 'replace')))
        # The CSV heading row is the columns' order.
        order = csv.stdout.decode('utf-8-sig').split('\r\n')[0].split(',')
        if headings:
            check(order == headings, '%s: headings %r' % (book, order))
        parsed = json.loads(done.stdout.decode('utf-8'), object_pairs_hook=pairs)
        check(len(parsed) == len(rows), '%s: %d rows' % (book, len(parsed)))
        for number, (got, row) in enumerate(zip(parsed, rows), 1):
            check([key for key, _ in got] == order, '%s row %d: keys %r' % (book, number, [k for k, _ in got]))
            check([value for _, value in got] == row, '%s row %d: values %r' % (book, number, got))

    with tempfile.TemporaryDirectory() as tmp:
        done = subprocess.run([TOOL, '--dir', tmp, 'export', '--book', book, '--format', 'json'], capture_output=True)
        check(done.returncode == 0 and json.loads(done.stdout) == [], '%s: an empty book is []' % book)

for failure in failures:
    print('FAIL:', failure)
sys.exit(1 if failures else 0)
