#!/usr/bin/env python3
"""orinote-book's CSV read by Python's csv module, and Python's CSV read by
orinote-book: awkward values come through unchanged, except that the column
files turn a line break inside a value into one space."""
import csv
import io
import os
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
HEADINGS = ['名前', 'E-mail', 'E-mail(2', 'URL', 'その他1', 'その他2', 'その他3']
FILES = ['net.data'] + ['net%d.data' % k for k in range(2, 8)]
AWKWARD = ['a,b', 'say "hi"', '"', '""', ',', ' lead', 'trail ', '  ', '①㈱～－', '表ソ能', 'ｵﾘﾉｰﾄ', '',
           'a\\b', '=1+1', 'NotData']
BREAKS = ['line1\nline2', 'cr\r\nlf', 'lone\rcr', '\n']
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def rows_of(values):
    return [[values[(r + k) % len(values)] for k in range(7)] for r in range(len(values))]


def write_book(folder, rows):
    for k, name in enumerate(FILES):
        with open(os.path.join(folder, name), 'wb') as f:
            for row in rows:
                f.write(b'"' + row[k].encode('cp932') + b'"\r\n')


def read_book(folder):
    columns = []
    for name in FILES:
        with open(os.path.join(folder, name), 'rb') as f:
            lines = f.read().decode('cp932').split('\r\n')[:-1]
        columns.append([line[1:-1] for line in lines])
    return [list(row) for row in zip(*columns)]


def run(*arguments):
    done = subprocess.run([TOOL, *arguments], capture_output=True)
    check(done.returncode == 0, '%s: exit %d: %s' % (' '.join(arguments), done.returncode,
                                                     done.stderr.decode('utf-8', 'replace')))
    return done


def export_rows(folder, encoding):
    data = run('--dir', folder, 'export', '--encoding', encoding).stdout
    check(data.endswith(b'\r\n'), 'every record ends in CR LF')
    check(data.startswith(b'\xef\xbb\xbf') == (encoding == 'utf-8'), 'a BOM only in UTF-8')
    text = data.decode('utf-8-sig' if encoding == 'utf-8' else 'cp932')
    return list(csv.reader(io.StringIO(text, newline='')))


def spaced(value):
    return value.replace('\r\n', ' ').replace('\r', ' ').replace('\n', ' ')


with tempfile.TemporaryDirectory() as tmp:
    # The book's values, exported, read by Python.
    rows = rows_of(AWKWARD)
    book = os.path.join(tmp, 'book')
    os.mkdir(book)
    write_book(book, rows)
    for encoding in ('utf-8', 'cp932'):
        check(export_rows(book, encoding) == [HEADINGS] + rows, 'Python reads the %s export' % encoding)

    # Python's CSV, line breaks and all, imported and exported again.
    rows = rows_of(AWKWARD + BREAKS)
    expected = [[spaced(v) for v in row] for row in rows]
    for encoding in ('utf-8', 'cp932'):
        folder = os.path.join(tmp, 'from-python-' + encoding)
        os.mkdir(folder)
        source = os.path.join(tmp, 'python-%s.csv' % encoding)
        with open(source, 'w', encoding=encoding, newline='') as f:
            writer = csv.writer(f, lineterminator='\r\n')
            writer.writerow(HEADINGS)
            writer.writerows(rows)
        run('--dir', folder, 'import', source)
        check(read_book(folder) == expected, 'the %s import stores each value' % encoding)
        check(export_rows(folder, 'utf-8') == [HEADINGS] + expected, 'and exports it again')

for failure in failures:
    print('FAIL:', failure)
sys.exit(1 if failures else 0)
