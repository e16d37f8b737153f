"""Writes a Windows program's PE checksum into its optional header, in place, as the signing tool writes it.

A program that carries its right checksum is the very file that remains when its Authenticode signature is
removed again (osslsigncode remove-signature recomputes the field): a site can compare a signed release's
console with an unsigned one built from the same commit.

    python3 PeChecksum.py <program.exe>
"""
import struct
import sys


def pe_checksum(image: bytes, field: int) -> int:
    total = 0
    padded = image + b"\0" * (len(image) % 2)
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
    # The field itself counts as zero.
    total -= struct.unpack_from("<H", image, field)[0] + struct.unpack_from("<H", image, field + 2)[0]
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        image = bytearray(f.read())
    header = struct.unpack_from("<I", image, 0x3C)[0]
    if image[header:header + 4] != b"PE\0\0":
        sys.exit(f"{path} is not a Windows program")
    # The signature (4 bytes), the file header (20), then CheckSum at offset 64 of the optional header.
    field = header + 4 + 20 + 64
    struct.pack_into("<I", image, field, pe_checksum(bytes(image), field))
    with open(path, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main()
