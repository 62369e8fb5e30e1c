#!/usr/bin/env python3
"""Writes the ctest tests of one test binary: one test per test suite, which
runs that suite's tests in one process.

Starting a sanitized test binary costs most of a second (the loader, the
sanitizer runtime, the leak check at exit), more than most tests take, so a
process per suite instead of a process per test saves most of that.

    add_test_suites.py BINARY PREFIX WORKING_DIR CTEST_FILE

The tests are named PREFIX.SUITE; a suite that fails prints which of its
tests failed.
"""
import subprocess
import sys


def suites(listing):
    """The suites of a --gtest_list_tests listing and how many tests each has."""
    found = {}
    current = None
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line[0].isspace():
            # "Suite." or "Prefix/Suite.  # TypeParam = ..."
            current = line.split('#', 1)[0].strip().rstrip('.')
            found.setdefault(current, 0)
        elif current is not None:
            found[current] += 1
    return found


def main():
    binary, prefix, workdir, ctest_file = sys.argv[1:5]
    run = subprocess.run([binary, '--gtest_list_tests'], cwd=workdir, capture_output=True, text=True,
                         timeout=60)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.exit(f'{binary} could not list its tests')
    lines = []
    for suite, count in suites(run.stdout).items():
        if count == 0:
            continue
        name = f'{prefix}.{suite}'
        lines.append(f'add_test([==[{name}]==] [==[{binary}]==] [==[--gtest_filter={suite}.*]==])')
        lines.append(f'set_tests_properties([==[{name}]==] PROPERTIES WORKING_DIRECTORY [==[{workdir}]==])')
    with open(ctest_file, 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
