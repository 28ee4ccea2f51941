#!/usr/bin/env bash
# Runs the AT-SPI client (tree_atspi.py) against the tree accessibility test window, under
# with_a11y_bus.sh. Exits 77 (skipped) when the machine lacks the tools.
# Usage: run_atspi_test.sh TEST_WINDOW_BINARY
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:?usage: run_atspi_test.sh TEST_WINDOW_BINARY}"
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is not installed"
    exit 77
fi
exec "$here/with_a11y_bus.sh" /usr/bin/python3 "$here/tree_atspi.py" "$binary"
