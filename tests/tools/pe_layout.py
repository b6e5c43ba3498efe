"""Reading a launcher's or compiled book's layout with pefile, for the host tests."""

import pefile

RT_RCDATA = 10
PATH_NAME_OFFSET = 4


def load(data):
    return pefile.PE(data=bytes(data), fast_load=False)


def rcdata(pe, name):
    """(file offset, size) of every language version of RCDATA `name`."""
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != RT_RCDATA:
            continue
        for entry in kind.directory.entries:
            if entry.name is None or str(entry.name).upper() != name.upper():
                continue
            for language in entry.directory.entries:
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                found.append((pe.get_offset_from_rva(rva), size))
    return found


def book_location(pe, data):
    (offset, _), = rcdata(pe, "ZZZVLBBOOKLOC")
    return int.from_bytes(data[offset:offset + 4], "little")


def path_resource(pe, data, name):
    """(flag word, program name, name field size) of a path resource."""
    (offset, size), = rcdata(pe, name)
    flags = int.from_bytes(data[offset:offset + 4], "little")
    field = data[offset + PATH_NAME_OFFSET:offset + size]
    return flags, field.split(b"\0", 1)[0], len(field)


def sections_end(pe):
    return max(s.PointerToRawData + s.SizeOfRawData for s in pe.sections if s.SizeOfRawData)


def checksum_ok(pe):
    return pe.OPTIONAL_HEADER.CheckSum == pe.generate_checksum()
