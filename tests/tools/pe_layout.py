"""Reading a launcher's or compiled book's layout with pefile, for the host tests."""

import struct

import pefile

RT_STRING = 6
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


def checksum(data):
    """The header checksum the file's bytes call for. pefile's own
    generate_checksum() sums the file as it would write it again, which is not
    always the file: it re-encodes version texts beyond the 16-bit characters."""
    data = bytearray(data)
    field = load_headers(data).OPTIONAL_HEADER.get_file_offset() + 64
    data[field:field + 4] = bytes(4)
    total = 0
    for (word,) in struct.iter_unpack("<H", data + b"\0" * (len(data) % 2)):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(data)


def load_headers(data):
    return pefile.PE(data=bytes(data), fast_load=True)


def checksum_ok(pe):
    return pe.OPTIONAL_HEADER.CheckSum == checksum(pe.__data__)


def resources(pe, data):
    """{(type, name, language): bytes} of every resource; string names as str."""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                offset = pe.get_offset_from_rva(rva)
                key = tuple(str(e.name) if e.name is not None else e.id
                            for e in (kind, entry, language))
                found[key] = bytes(data[offset:offset + size])
    return found


def string_texts(resources):
    """{(id, language): text} of every non-empty string in resources (as resources() gives
    them)."""
    texts = {}
    for (kind, block, language), data in resources.items():
        if kind != RT_STRING:
            continue
        at = 0
        for i in range(16):
            if at == len(data):
                break
            (length,) = struct.unpack_from("<H", data, at)
            text = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            at += 2 + 2 * length
            if text:
                texts[(block - 1) * 16 + i, language] = text
    return texts


def version_info(pe):
    """(file version, product version, {key: text}) of the version resource."""
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = [(fixed.FileVersionMS, fixed.FileVersionLS),
               (fixed.ProductVersionMS, fixed.ProductVersionLS)]
    versions = [(ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) for ms, ls in numbers]
    texts = {}
    for info in pe.FileInfo[0]:
        for table in getattr(info, "StringTable", []):
            texts.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return versions[0], versions[1], texts
