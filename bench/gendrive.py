#!/usr/bin/env python3
"""Writes a realistic player drive for the benchmarks: varied MP3 files with real
frame headers and tags, labels, the track index and a few playlists.

usage: gendrive.py DIR [--tracks N] [--mb MB] [--playlists N] [--seed S] [--expect FILE]
                      [--manifest FILE]

DIR must not exist yet. --expect writes what `trackdeck-cli ls DIR` should print,
--manifest which kind of file each track is (name, tab, variant).
Standard library only: the audio payload is random bytes between real frame
headers, which is all a tag reader or a stream analysis looks at.
"""

import argparse
import os
import random
import struct
import sys

# MPEG audio, Layer III only. Version bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5.
BITRATES = {
    3: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
BITRATES[0] = BITRATES[2]
SAMPLE_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}
MODE_STEREO, MODE_JOINT, MODE_MONO = 0, 1, 3

ARTISTS = [
    "The Night Owls", "Mika Tanaka", "Blue Harbor", "Orchestra Nova", "DJ Kumo",
    "さくら組", "山田 花子", "東京スカイライン", "ひかりバンド", "Los Caminos",
    "Ana Ferreira", "Northern Lights Trio", "鈴木 一郎", "Paper Planes", "月夜の猫",
    "The Quiet Ones", "Kenji Mori", "Silver Street", "雨音", "Hanna Berg",
]
ALBUM_WORDS = [
    "Live at Budokan", "Greatest Hits", "夏の記憶", "Morning Light", "Second Wind",
    "青い空", "City Pop 1984", "Unplugged", "遠い街", "Northbound", "Sessions",
    "冬の星座", "Deluxe Edition", "Field Recordings", "はじまりの歌", "Night Drive",
]
TITLE_WORDS = [
    "Rain", "Sunrise", "Letters", "Highway", "Echo", "Paper Moon", "Slow Dance",
    "Home", "Blue", "River", "Lights", "Stay", "Runaway", "Gravity", "Tides",
    "夜明け", "さくら", "ありがとう", "雨の日", "約束", "ひかり", "恋の歌", "帰り道",
    "風", "空へ", "Interlude", "Reprise", "Part II", "Overture", "Finale",
]
PLAYLIST_NAMES = ["お気に入り", "Drive", "Jazz 2019", "朝の音楽", "Workout", "Sleep", "旅行", "Party"]
GENRES = ["Pop", "Rock", "Jazz", "Classical", "J-Pop", "Electronic", "Folk", "Soundtrack"]


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame_bytes(version, kbps, rate, padded):
    coefficient = 144 if version == 3 else 72
    return coefficient * kbps * 1000 // rate + (1 if padded else 0)


def header(version, kbps, rate, padded, mode):
    bi = BITRATES[version].index(kbps)
    si = SAMPLE_RATES[version].index(rate)
    return bytes([0xFF, 0xE0 | version << 3 | 1 << 1 | 1, bi << 4 | si << 2 | padded << 1,
                  mode << 6 | (0x10 if mode == MODE_JOINT else 0) | 0x04])


def side_info(version, mode):
    if version == 3:
        return 17 if mode == MODE_MONO else 32
    return 9 if mode == MODE_MONO else 17


# A stream of frames with random payload. 0xFF never occurs in the payload, so
# the only frame syncs are the real ones and every analysis finds the same.
def make_stream(rng, size, version, rate, mode, kbps_choices, vbr_marker=None):
    samples = 1152 if version == 3 else 576
    payload = bytearray(rng.randbytes(size + 2048).translate(NO_FF))
    positions = []
    pos = 0
    remainder = 0
    coefficient = (144 if version == 3 else 72) * 1000
    while True:
        kbps = rng.choice(kbps_choices)
        remainder += coefficient * kbps % rate
        padded = 0
        if remainder >= rate:
            remainder -= rate
            padded = 1
        length = frame_bytes(version, kbps, rate, padded)
        if pos + length > size and positions:
            break
        payload[pos:pos + 4] = header(version, kbps, rate, padded, mode)
        positions.append((pos, length))
        pos += length
    del payload[pos:]
    if vbr_marker:
        # The first frame carries the VBR header the way an encoder writes it.
        first, length = positions[0]
        at = first + 4 + side_info(version, mode)
        body = bytearray(length - 4)
        frames = len(positions) - 1
        toc = bytes(min(255, i * 256 // 100) for i in range(100))
        xing = vbr_marker + struct.pack(">III", 0x0F, frames, pos) + toc + struct.pack(">I", 57)
        lame = b"LAME3.100" + bytes(27)
        body[at - 4:at - 4 + len(xing)] = xing
        body[at - 4 + 120:at - 4 + 120 + len(lame)] = lame
        payload[first + 4:first + length] = body
    duration = len(positions) * samples / rate
    return bytes(payload), duration


NO_FF = bytes(range(255)) + b"\xfe"


def text_bytes(text, encoding):
    if encoding == 0:
        return b"\x00" + text.encode("cp932")
    if encoding == 1:
        return b"\x01\xff\xfe" + text.encode("utf-16-le")
    if encoding == 2:
        return b"\x02" + text.encode("utf-16-be")
    return b"\x03" + text.encode("utf-8")


def id3v2_frame(version, fid, data):
    size = syncsafe(len(data)) if version == 4 else struct.pack(">I", len(data))
    return fid.encode() + size + b"\x00\x00" + data


def id3v2_tag(rng, version, encoding, tags, padding=0, cover=0, lyrics=0, cover_first=False):
    frames = []
    texts = [("TIT2", tags["title"]), ("TPE1", tags["artist"]), ("TALB", tags["album"]),
             ("TRCK", "%d/%d" % (tags["track"], tags["of"])),
             ("TDRC" if version == 4 else "TYER", str(tags["year"])), ("TCON", tags["genre"]),
             ("TSSE", "LAME 3.100")]
    for fid, text in texts:
        frames.append(id3v2_frame(version, fid, text_bytes(text, encoding)))
    comment = text_bytes("ripped %d" % tags["year"], encoding)
    frames.append(id3v2_frame(version, "COMM", comment[:1] + b"eng" + (
        b"\x00\x00" if encoding in (1, 2) else b"\x00") + comment[1:]))
    if lyrics:
        words = " ".join(rng.choice(TITLE_WORDS) for _ in range(lyrics // 6))
        body = text_bytes(words, encoding)
        frames.append(id3v2_frame(version, "USLT", body[:1] + b"eng" + (
            b"\x00\x00" if encoding in (1, 2) else b"\x00") + body[1:]))
    if cover:
        picture = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + rng.randbytes(cover)
        apic = id3v2_frame(version, "APIC", b"\x00image/jpeg\x00\x03cover\x00" + picture)
        frames.insert(0 if cover_first else len(frames), apic)
    body = b"".join(frames) + bytes(padding)
    return b"ID3" + bytes([version, 0, 0]) + syncsafe(len(body)) + body


def fit(text, limit):
    """The longest head of text whose CP932 bytes fit in limit."""
    while len(text.encode("cp932")) > limit:
        text = text[:-1]
    return text.rstrip()


def id3v1_tag(tags):
    def field(text, size):
        return text.encode("cp932")[:size].ljust(size, b"\x00")

    return (b"TAG" + field(tags["title"], 30) + field(tags["artist"], 30) +
            field(tags["album"], 30) + str(tags["year"]).encode() + field("ripped", 28) +
            b"\x00" + bytes([tags["track"] & 0xFF, 12]))


def ape_tag(tags):
    items = b""
    for key, value in (("Title", tags["title"]), ("Artist", tags["artist"]),
                       ("Album", tags["album"]), ("Track", str(tags["track"]))):
        data = value.encode("utf-8")
        items += struct.pack("<II", len(data), 0) + key.encode() + b"\x00" + data

    def block(flags):
        return b"APETAGEX" + struct.pack("<IIII", 2000, len(items) + 32, 4, flags) + bytes(8)

    return block(0xA0000000) + items + block(0x80000000)


# name, MPEG version, sample rate, mode, bit rates, VBR marker, tag layout.
VARIANTS = [
    ("cbr128_v23_cp932_v1", 3, 44100, MODE_JOINT, [128], None, dict(v2=3, enc=0, v1=True, pad=1024)),
    ("cbr192_v23_utf16_cover", 3, 44100, MODE_JOINT, [192], None, dict(v2=3, enc=1, cover=(20, 60))),
    ("cbr320_v24_utf8_v1", 3, 44100, MODE_STEREO, [320], None, dict(v2=4, enc=3, v1=True, pad=4096)),
    ("vbr_xing_v24_utf8_cover", 3, 44100, MODE_JOINT, [128, 160, 192, 192, 224, 256, 320], b"Xing",
     dict(v2=4, enc=3, cover=(60, 150), cover_first=True)),
    ("vbr_xing_v23_utf16_lyrics", 3, 48000, MODE_JOINT, [112, 128, 160, 192, 256], b"Xing",
     dict(v2=3, enc=1, lyrics=3000, pad=8192)),
    ("mpeg2_22k_v23_utf16", 2, 22050, MODE_JOINT, [64], None, dict(v2=3, enc=1, v1=True)),
    ("id3v1_only", 3, 44100, MODE_JOINT, [160], None, dict(v1=True)),
    ("no_tag", 3, 44100, MODE_JOINT, [128], None, dict()),
    ("junk_before_frame", 3, 44100, MODE_JOINT, [192], None, dict(v2=3, enc=0, v1=True, junk=True)),
    ("ape_tail_v1", 3, 44100, MODE_JOINT, [256], None, dict(v2=3, enc=1, v1=True, ape=True)),
    ("info_cbr_48k_mono_utf16be", 3, 48000, MODE_MONO, [96], b"Info", dict(v2=4, enc=2)),
    ("mpeg25_11k_v23_cp932_v1", 0, 11025, MODE_MONO, [32], None, dict(v2=3, enc=0, v1=True)),
]


class Album:
    def __init__(self, rng):
        self.artist = rng.choice(ARTISTS)
        self.title = rng.choice(ALBUM_WORDS)
        self.year = rng.randint(1975, 2024)
        self.genre = rng.choice(GENRES)
        self.size = rng.randint(8, 14)
        self.next = 1


def make_track(rng, album, variant, size):
    name, version, rate, mode, rates, marker, layout = variant
    words = rng.sample(TITLE_WORDS, rng.randint(1, 3))
    title = " ".join(words)
    tags = dict(title=title, artist=album.artist, album=album.title, year=album.year,
                genre=album.genre, track=album.next, of=album.size)
    album.next += 1
    if layout.get("v1") and "v2" not in layout:
        # Only the ID3v1 fields hold the texts: what they keep is what shows.
        for key in ("title", "artist", "album"):
            tags[key] = fit(tags[key], 30)
    head = b""
    if "v2" in layout:
        cover = layout.get("cover")
        head = id3v2_tag(rng, layout["v2"], layout["enc"], tags, padding=layout.get("pad", 0),
                         cover=rng.randint(*cover) * 1024 if cover else 0,
                         lyrics=layout.get("lyrics", 0), cover_first=layout.get("cover_first", False))
    if layout.get("junk"):
        head += rng.randbytes(rng.randint(800, 2400)).translate(NO_FF)
    tail = b""
    if layout.get("ape"):
        tail += ape_tag(tags)
    if layout.get("v1"):
        tail += id3v1_tag(tags)
    stream, duration = make_stream(rng, max(size - len(head) - len(tail), 20000), version, rate,
                                   mode, rates, marker)
    if "v2" not in layout and not layout.get("v1"):
        shown = None  # the title comes from the file name
    else:
        shown = (tags["title"], tags["artist"], tags["album"])
    return head + stream + tail, shown, tags, duration, max(rates) if marker == b"Xing" else rates[0], rate


def label_record(kind_track, texts, figures=(0, 0, 0, 0), rng=None):
    record = bytearray(1024)
    width = 96
    record[1] = 1 if kind_track else 0
    record[4] = width
    record[6] = 16
    bytes_per_second, duration, rate, bps = figures
    struct.pack_into("<HI", record, 8, bytes_per_second & 0xFFFF, duration)
    if kind_track:
        record[64:67] = b"\x01\x03\x02"
        struct.pack_into("<II", record, 68, rate, bps)
    for i, text in enumerate(texts):
        data = text.encode("cp932")[:80]
        record[192 + 80 * i:192 + 80 * i + len(data)] = data
    record[512:512 + 2 * width] = rng.randbytes(2 * width)
    return bytes(record)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("dir")
    ap.add_argument("--tracks", type=int, default=999)
    ap.add_argument("--mb", type=float, default=560, help="total size of the tracks, 10^6 bytes")
    ap.add_argument("--playlists", type=int, default=6)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--expect", help="write the expected `trackdeck-cli ls` output here")
    ap.add_argument("--manifest", help="write each track's variant here")
    args = ap.parse_args()
    if not 1 <= args.tracks <= 999 or not 0 <= args.playlists <= 16:
        sys.exit("gendrive.py: --tracks must be 1..999 and --playlists 0..16")
    rng = random.Random(args.seed)
    root = args.dir
    for sub in ("MUSIC", "INFO", "PLAYLIST"):
        os.makedirs(os.path.join(root, sub))

    # Sizes spread like a real collection, scaled to the requested total.
    weights = [min(3.0, max(0.25, rng.lognormvariate(0, 0.45))) for _ in range(args.tracks)]
    scale = args.mb * 1e6 / sum(weights)
    order = [VARIANTS[i % len(VARIANTS)] for i in range(args.tracks)]
    rng.shuffle(order)

    names, lines, total = [], [], 0
    album = Album(rng)
    for n in range(1, args.tracks + 1):
        if album.next > album.size:
            album = Album(rng)
        name = "TRACK%03d.MP3" % n
        data, shown, tags, duration, kbps, rate = make_track(rng, album, order[n - 1],
                                                             int(weights[n - 1] * scale))
        with open(os.path.join(root, "MUSIC", name), "wb") as f:
            f.write(data)
        total += len(data)
        label_texts = (tags["title"], tags["artist"], tags["album"], "")
        with open(os.path.join(root, "INFO", name), "wb") as f:
            f.write(label_record(True, label_texts, (kbps * 125, int(duration), rate, kbps * 1000), rng))
        names.append(name)
        lines.append("  %s\t%s\n" % (name, "\t".join(shown) if shown else name[:-4] + "\t\t"))

    with open(os.path.join(root, "H2.PL"), "wb") as f:
        f.write(("%d\n" % len(names) + "".join(n + "\n" for n in names)).encode())

    playlists = []
    for p in range(1, args.playlists + 1):
        entries = rng.sample(names, rng.randint(min(10, len(names)), min(120, len(names))))
        file_name = "LIST%03d.PL" % p
        stored = list(entries)
        if p == 1:
            stored.insert(1, "TRACK999.MP3" if "TRACK999.MP3" not in names else "TRACK000.MP3")
        with open(os.path.join(root, "PLAYLIST", file_name), "wb") as f:
            f.write(("%d\n" % len(stored) + "".join(e + "\n" for e in stored)).encode())
        title = PLAYLIST_NAMES[(p - 1) % len(PLAYLIST_NAMES)]
        with open(os.path.join(root, "PLAYLIST", "LIST%03d.inf" % p), "wb") as f:
            f.write(label_record(False, (title,), rng=rng))
        playlists.append((title, file_name, entries))
    with open(os.path.join(root, "ROOT.PL"), "wb") as f:
        n = len(playlists)
        f.write(("%d,%d\n" % (n, n) + "".join("\\%s\n" % pl[1] for pl in playlists)).encode())

    if args.manifest:
        with open(args.manifest, "w", encoding="utf-8") as f:
            f.write("".join("%s\t%s\n" % (n, v[0]) for n, v in zip(names, order)))
    if args.expect:
        with open(args.expect, "w", encoding="utf-8") as f:
            f.write("Tracks: %d\n" % len(names) + "".join(lines))
            f.write("Playlists: %d\n" % len(playlists))
            for slot, (title, file_name, entries) in enumerate(playlists, 1):
                f.write("  %d\t%s\t%s\t%d entries\n" % (slot, title, file_name, len(entries)))
                f.write("".join("    %s\n" % e for e in entries))
    print("%s: %d tracks, %.1f MB, %d playlists" % (root, len(names), total / 1e6, len(playlists)),
          file=sys.stderr)


if __name__ == "__main__":
    main()
