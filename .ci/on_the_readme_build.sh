#!/usr/bin/env bash
# CI's own checks of the build that the README's commands made on the fresh
# machine: tests/fresh/check_fresh_machine.sh runs this there, as root, in
# the top folder of the commit's tree, once every test has passed.
set -euo pipefail
cores=$(nproc)

# The tests that send signals once more, three times over, while the other
# stages keep the machine busy: each waits for the state it needs, so load
# must not make one fail. Their copies for each form of the bulk engine
# (label bulk_form) ran once with the suite: how the census stops is the
# same code in every form, and they are three quarters of the CPU time.
echo "== the signal tests again, under load"
CTEST_PARALLEL_LEVEL=$cores ctest --test-dir build -L signal -LE bulk_form --repeat until-fail:3 \
  --output-on-failure --no-tests=error

# The table of promises as a user without privileges, whose own rights (a
# read-only folder, another user's file) it checks. The new system is CI's
# alone, so its /root may be opened for that user.
echo "== the table of promises, unprivileged"
chmod a+rx /root
setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp TMPDIR=/tmp \
  build/promise_table_test --gtest_brief=1
