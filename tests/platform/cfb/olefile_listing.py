"""Lists a compound file with olefile in strict mode, one sorted line per
element: "path<TAB>size<TAB>crc32" for streams, "path/" for storages, names
escaped as the C++ tests do. Any parsing issue fails (exit 1)."""
import sys
import zlib

import olefile


def escaped(name):
    return "".join(c if 0x20 <= ord(c) < 0x7F and c != "\\" else "\\u%04x" % ord(c) for c in name)


def main(path):
    ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_POTENTIAL)
    if ole.parsing_issues:
        print(ole.parsing_issues, file=sys.stderr)
        return 1
    lines = []
    for parts in ole.listdir(streams=True, storages=True):
        p = "/".join(escaped(x) for x in parts)
        if ole.get_type(parts) == olefile.STGTY_STORAGE:
            lines.append(p + "/")
        else:
            data = ole.openstream(parts).read()
            if len(data) != ole.get_size(parts):
                print("short stream", p, file=sys.stderr)
                return 1
            lines.append("%s\t%d\t%d" % (p, len(data), zlib.crc32(data)))
    ole.close()
    sys.stdout.write("".join(l + "\n" for l in sorted(lines)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
