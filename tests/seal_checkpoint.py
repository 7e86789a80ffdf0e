"""Seals a varnock-perft checkpoint edited by a test: drops its checksum line
and appends the checksum of what is left (FNV-1a, 64 bits), as a run stopped
part way leaves the file.

Usage: python3 tests/seal_checkpoint.py FILE
"""
import sys

path = sys.argv[1]
with open(path, 'rb') as file:
    body = b''.join(line for line in file if not line.startswith(b'checksum '))
h = 0xcbf29ce484222325
for byte in body:
    h = ((h ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
with open(path, 'wb') as file:
    file.write(body + b'checksum %016x\n' % h)
