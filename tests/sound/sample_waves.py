"""WAV files that other programs make: sox and espeak-ng (and a few of sox's with chunks inserted
before the data), each accepted file beside its samples as sox reads them. The reader's test
(wave_reader_test.py) and soundcheck's (tests/soundcheck) check the library against them."""

import os
import struct
import subprocess


def run(*args, **kwargs):
    subprocess.run(args, check=True, stderr=subprocess.DEVNULL, **kwargs)


def insert_before_data(source, target, chunks):
    """Copies a plain 44-byte-header file with extra chunks before "data"."""
    with open(source, "rb") as f:
        image = f.read()
    extra = b"".join(cid + struct.pack("<I", len(body)) + body + b"\0" * (len(body) % 2)
                     for cid, body in chunks)
    image = image[:36] + extra + image[36:]
    image = image[:4] + struct.pack("<I", len(image) - 8) + image[8:]
    with open(target, "wb") as f:
        f.write(image)


def make_samples(folder):
    def path(name):
        return os.path.join(folder, name)

    accepted = {
        "sox-8bit-mono-11025": ["-r", "11025", "-c", "1", "-b", "8"],
        "sox-16bit-stereo-44100": ["-r", "44100", "-c", "2", "-b", "16"],
        "sox-16bit-mono-22050": ["-r", "22050", "-c", "1", "-b", "16"],
        "sox-8bit-stereo-8000": ["-r", "8000", "-c", "2", "-b", "8"],
    }
    for name, options in accepted.items():
        run("sox", "-n", *options, path(f"accept-{name}.wav"), "synth", "0.3", "sine", "440")
    # Written to a pipe, sox cannot go back to fix the sizes.
    with open(path("accept-sox-pipe-16bit.wav"), "wb") as out:
        run("sox", "-n", "-r", "22050", "-c", "1", "-b", "16", "-t", "wav", "-",
            "synth", "0.4", "sine", "330", stdout=out)
    with open(path("accept-espeak-pipe.wav"), "wb") as out:
        run("espeak-ng", "--stdout", "hello world", stdout=out)
    insert_before_data(path("accept-sox-16bit-mono-22050.wav"), path("accept-chunks-before-data.wav"),
                       [(b"LIST", b"INFOISFT\x05\0\0\0sox!\0"), (b"fact", struct.pack("<I", 6615)),
                        (b"JUNK", b"odd")])

    refused = {
        "sox-24bit": ["-r", "48000", "-c", "2", "-b", "24"],
        "sox-float": ["-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32"],
        "sox-32bit": ["-r", "48000", "-c", "1", "-b", "32"],
        "sox-ulaw": ["-r", "8000", "-c", "1", "-e", "u-law"],
    }
    for name, options in refused.items():
        run("sox", "-n", *options, path(f"refuse-{name}.wav"), "synth", "0.2", "sine", "440")

    for name in os.listdir(folder):
        if name.startswith("accept-"):
            stem = name[len("accept-"):-len(".wav")]
            source = path(name)
            if stem == "chunks-before-data":
                source = path("accept-sox-16bit-mono-22050.wav")
            run("sox", source, "-t", "raw", path(stem + ".raw"))
