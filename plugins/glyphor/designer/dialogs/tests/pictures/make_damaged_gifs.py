#!/usr/bin/env python3
"""Writes the damaged GIF files beside this script: sound headers and colour
tables, an LZW minimum code size far above GIF's 12 bits, and noise for data.
The toolkit's own GIF decoder (wxWidgets 3.2.2) dies on each of them."""
import os
import random
import struct


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def damaged_gif(seed, code_size, data_len, width, height, interlace):
    rnd = random.Random(seed)
    out = bytearray(b"GIF89a") + struct.pack("<HH", width, height)
    out += bytes([0x80, 0, 0]) + bytes([0, 0, 0, 255, 255, 255])
    out += b"," + struct.pack("<HHHH", 0, 0, width, height) + bytes([0x40 if interlace else 0])
    out.append(code_size)
    out += sub_blocks(bytes(rnd.randrange(256) for _ in range(data_len)))
    return bytes(out + b";")


CASES = [
    ("code_size_14", 1, 14, 1200, 40, 40, False),
    ("code_size_24", 2, 24, 1500, 100, 60, True),
    ("code_size_99", 3, 99, 1300, 216, 216, False),
    ("code_size_200", 4, 200, 2600, 150, 10, False),
    ("code_size_255", 5, 255, 1200, 64, 64, True),
]

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, *args in CASES:
        with open(os.path.join(here, "damaged_" + name + ".gif"), "wb") as f:
            f.write(damaged_gif(*args))
