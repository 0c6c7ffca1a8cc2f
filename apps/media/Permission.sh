#!/bin/sh
# Run by the installation launcher when it closes, after it has given the catalogue
# users' group write access on the installed program folder. A site may add its own
# steps here; as shipped there is nothing more to do.
exit 0
