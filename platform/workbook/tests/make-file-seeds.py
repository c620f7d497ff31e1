#!/usr/bin/python3
"""Writes the seeds of the fuzz target that opens an .xlsx from a file: whole archives, as the
editors open them. Each is dates.xlsx (LibreOffice's) again: every entry stored, or compressed
with bzip2 or LZMA; with its sheet's entry marked encrypted; with a picture stored beside its
parts; and the archives of the .xlsx target's layout seeds without their first byte.

    make-file-seeds.py FOLDER
"""
import glob
import io
import os
import sys
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
folder = sys.argv[1]
source = os.path.join(here, "fixtures", "dates.xlsx")


def rewrite(method, extra=None):
    out = io.BytesIO()
    with zipfile.ZipFile(source) as src, zipfile.ZipFile(out, "w", method) as dst:
        for info in src.infolist():
            dst.writestr(info.filename, src.read(info))
        if extra:
            dst.writestr(extra[0], extra[1], zipfile.ZIP_STORED)
    return out.getvalue()


def encrypted(data, name):
    """The entry's flags say it is encrypted, in its local header and in the directory."""
    data = bytearray(data)
    at = data.find(name.encode())
    local = data.rfind(b"PK\x03\x04", 0, at)
    data[local + 6] |= 1
    central = data.rfind(name.encode()) - 46
    data[central + 8] |= 1
    return bytes(data)


seeds = {
    "stored": rewrite(zipfile.ZIP_STORED),
    "bzip2": rewrite(zipfile.ZIP_BZIP2),
    "lzma": rewrite(zipfile.ZIP_LZMA),
    "picture-stored": rewrite(zipfile.ZIP_DEFLATED, ("xl/media/image1.png", bytes(range(256)) * 16)),
}
seeds["sheet-encrypted"] = encrypted(seeds["stored"], "xl/worksheets/sheet1.xml")
for path in sorted(glob.glob(os.path.join(here, "fuzz-seeds", "xlsx", "layout-*"))):
    with open(path, "rb") as f:
        seeds[os.path.basename(path)] = f.read()[1:]
for name, data in seeds.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    print(name)
