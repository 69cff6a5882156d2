# Reads a property list with Python's own parser and prints it as JSON, dates as ISO text, so that
# a test can check what another program would read from the file.
import datetime
import json
import plistlib
import sys

with open(sys.argv[1], "rb") as f:
    data = plistlib.load(f, fmt=plistlib.FMT_XML)


def plain(value):
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%dT%H:%M:%SZ")
    raise TypeError(type(value))


json.dump(data, sys.stdout, default=plain, ensure_ascii=False)
