"""Packed books as the reference runtime reads them (tools/refhost/book_archive.h), for the tests
that make their own."""


def packed(*entries):
    """The packed book of (name, bytes) pairs, the script first."""
    book = b"VLBOOK 1\n"
    for name, data in entries:
        book += f"entry {name} {len(data)}\n".encode() + data + b"\n"
    return book + b"end\n"
