# A PNG reader for the install checks, on nothing but the standard library: 8-bit RGB or RGBA,
# not interlaced, every row filter undone. Returns (width, height, channels, rows of bytes).
import binascii, struct, zlib


def read_png(path):
    p = open(path, 'rb').read()
    assert p[:8] == b'\x89PNG\r\n\x1a\n', f'{path}: no PNG signature'
    at, idat, ihdr = 8, b'', None
    while at < len(p):
        n, kind = struct.unpack_from('>I4s', p, at)
        data = p[at + 8:at + 8 + n]
        crc, = struct.unpack_from('>I', p, at + 8 + n)
        assert binascii.crc32(kind + data) == crc, f'{path}: bad CRC in {kind}'
        if kind == b'IHDR': ihdr = struct.unpack('>IIBBBBB', data)
        if kind == b'IDAT': idat += data
        at += 12 + n
        if kind == b'IEND': break
    w, h, depth, colour, _, _, interlace = ihdr
    assert depth == 8 and colour in (2, 6) and interlace == 0, f'{path}: header {ihdr}'
    ch = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = 1 + ch * w
    assert len(raw) == h * stride, f'{path}: wrong amount of pixel data'
    rows, prev = [], bytearray(ch * w)
    for y in range(h):
        kind, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for i in range(len(line)):
            left = line[i - ch] if i >= ch else 0
            up, corner = prev[i], prev[i - ch] if i >= ch else 0
            if kind == 1: line[i] = (line[i] + left) & 255
            elif kind == 2: line[i] = (line[i] + up) & 255
            elif kind == 3: line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(up - corner), abs(left - corner), abs(left + up - 2 * corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            else: assert kind == 0, f'{path}: row {y} has filter {kind}'
        rows.append(bytes(line))
        prev = line
    return w, h, ch, rows
