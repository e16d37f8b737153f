"""The release's zip, the same bytes from the same files wherever and whenever it is made: the entries in the
order given, each dated at the commit's time (SOURCE_DATE_EPOCH, read as UTC) and marked as a plain file made on
Windows, whatever the folder's clock, owner and permissions.

    python3 MakeZip.py <zip> <seconds since 1970> <folder> <name>...
"""
import os
import sys
import time
import zipfile

# The earliest date a zip entry can carry.
ZIP_EPOCH = 315532800  # 1980-01-01 00:00 UTC
FILE_ATTRIBUTE_ARCHIVE = 0x20


def main():
    out, seconds, folder, *names = sys.argv[1:]
    stamp = time.gmtime(max(int(seconds), ZIP_EPOCH))[:6]
    part = out + ".part"
    with zipfile.ZipFile(part, "w") as archive:
        for name in names:
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 0  # MS-DOS and Windows: external_attr holds the file's attributes
            entry.external_attr = FILE_ATTRIBUTE_ARCHIVE
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, name), "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    os.replace(part, out)


if __name__ == "__main__":
    main()
