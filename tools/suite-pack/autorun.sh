#!/bin/sh
# Offered by the desktop when this disc or stick is inserted (it asks the user
# first): starts the suite's launcher from the medium's own folder.
exec "$(dirname "$0")/Launcher" "$@"
