#!/usr/bin/env bash
# Runs the AT-SPI client (tree_atspi.py) against the tree accessibility test window, under
# with_a11y_bus.sh.
# Usage: run_atspi_test.sh TEST_WINDOW_BINARY [--extended]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
binary="${1:?usage: run_atspi_test.sh TEST_WINDOW_BINARY [--extended]}"
shift
exec "$here/with_a11y_bus.sh" /usr/bin/python3 "$here/tree_atspi.py" "$binary" "$@"
