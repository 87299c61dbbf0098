#!/usr/bin/python3
"""Holds the reader's answers on XML property lists against Python's plistlib.

    plistlib_oracle.py DUMP [--framed] PATH...
    plistlib_oracle.py DUMP --generate COUNT [SEED]

DUMP is tests/platform/info_strings_dump from a build; each PATH is a file or a folder of files
(the fuzz corpus, the crashes a fuzz run kept). --framed: the files are bundle_facts fuzz inputs.
Binary lists are left out: libplist reads those. --generate makes COUNT lists of the shapes real
and odd Info.plist files take, in several encodings, some of them broken, from a fixed SEED.
Exits 1 and names each input where the two differ.

The two are held to the same three strings and, for each list both read, the same entries of the
top-level dictionary: each key with the type of its value and, for strings, integers, reals, dates
and data, the value itself. One allowance: encodings beyond expat's own four are looked up by name
in ICU where Python looks them up in its codecs; where Python knows no codec of the declared name,
or its codec leaves a byte of the file undefined, a difference is counted apart.
"""
import base64
import codecs
import datetime
import io
import re
import json
import os
import plistlib
import random
import struct
import subprocess
import sys

KEYS = ("CFBundleIdentifier", "CFBundleVersion", "CFBundlePackageType")


EXPAT_ENCODINGS = {"utf-8", "utf-16", "iso-8859-1", "us-ascii"}


def encoding_allowance(data, reader_read):
    """Why the reader may read data otherwise than plistlib: it declares an encoding expat leaves
    to its caller, and Python has no codec of that name, or its codec leaves a byte of data
    undefined that ICU's table of the same name may define, or the reader refused the file
    whole, as it does when ICU knows no converter of the name. None when there is no such reason."""
    for prefix, codec in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"),
                          (b"\xfe\xff", "utf-16-be"), (b"<\0", "utf-16-le"), (b"\0<", "utf-16-be"),
                          (b"", "latin-1")):
        if data.startswith(prefix):
            head = data[len(prefix):len(prefix) + 400].decode(codec, errors="replace")
            break
    match = re.match(r'<\?xml[^>]*encoding\s*=\s*["\']([^"\']*)["\']', head)
    if not match or match.group(1).lower() in EXPAT_ENCODINGS:
        return None
    try:
        codec = codecs.lookup(match.group(1))
    except LookupError:
        return "no Python codec of the name"
    if not reader_read:
        return "no ICU converter of the name"
    for byte in set(data):
        if byte >= 0x80:
            try:
                codec.decode(bytes([byte]))
            except UnicodeError:
                return "a byte Python's codec leaves undefined"
    return None


def comparable(value):
    """A value of the top-level dictionary as both sides can state it: its type and, for a
    scalar, the value (a real by its repr, so that nan and -0.0 compare)."""
    if isinstance(value, bool):
        return ("true",) if value else ("false",)
    if isinstance(value, str):
        return ("string", value)
    if isinstance(value, int):
        return ("integer", value)
    if isinstance(value, float):
        return ("real", repr(value))
    if isinstance(value, datetime.datetime):
        return ("date", "%04d-%02d-%02dT%02d:%02d:%02d" % (
            value.year, value.month, value.day, value.hour, value.minute, value.second))
    if isinstance(value, bytes):
        return ("data", value)
    return ("array",) if isinstance(value, list) else ("dict",)


def plistlib_answer(data):
    """The three strings plistlib reads from data's top-level dictionary and its entries, or
    None."""
    try:
        root = plistlib._PlistParser(dict_type=dict).parse(io.BytesIO(data))
    except Exception:
        return None
    if not isinstance(root, dict):
        return None
    return ({key: root[key] if isinstance(root.get(key), str) else None for key in KEYS},
            {key: comparable(value) for key, value in root.items()})


def info_plist_part(data, framed):
    if not framed:
        return data
    if len(data) < 2:
        return b""
    return data[2 + min(data[1], len(data) - 2):]


def files_under(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                full = os.path.join(path, name)
                if os.path.isfile(full):
                    yield full
        else:
            yield path


TEXTS = ["com.adobe.InDesign", "10500", "APPL", "$(PRODUCT_BUNDLE_IDENTIFIER)", "x", "", " ",
         "\t", "\n", "\r\n", "\r", "&amp;", "&lt;&gt;", "&quot;&apos;", "&#x4e2d;", "&#233;",
         "&#65;", "&bogus;", "<![CDATA[a<&]]>", "<!-- c -->", "<?pi x?>", "donn\u00e9es",
         "\u4e2d\u6587", "\U0001F600", "<b/>", "<b>i</b>", "&#x1F600;", "]]>", "&", "<"]
KEYS_MADE = list(KEYS) * 3 + ["Other", "", "CFBundleName", "cfbundleidentifier"]
ENCODINGS = [None, "UTF-8", "utf-8", "UTF-16", "utf-16", "ISO-8859-1", "US-ASCII",
             "windows-1252", "latin1", "macintosh", "no-such"]


# Texts of integer, real, date and data values, most of them converting, some at the edges of
# what plistlib takes; "\u0661" and "\uff11" are digits of other scripts, "\u3000" a space.
SCALAR_TEXTS = {
    "integer": ["0", "-0", "42", "+7", " 12 ", "\n\t5\n", "1_000", "1__0", "_1", "1_", "0x1F",
                "0X_ff", "0x", "0x_", "0xg", "-0x1", " 0x1", "007", "0_1", "\u0661\u0662",
                "\u00a012\u3000", "\uff11", "\u0e51", "1.0", "", "x", "-", "+ 1", "1 2",
                "18446744073709551616", "-9223372036854775809", "0x" + "f" * 40, "9" * 4300,
                "1" * 4301, "0" * 4300 + "1", "1_" * 4299 + "1"],
    "real": ["1.5", "-0.0", "+.5", "5.", ".", "1e5", "1E-5", "1e", "e5", "1e+", "1e400",
             "-1e400", "1e-400", "inf", "-Infinity", "NaN", "-nan", "nan(1)", "infinit", "in_f",
             "1_0.5", "1_.5", "1._5", "1e1_0", "1e_1", "0x10", " 2.5 ", "\u0661.\u0665",
             "1.5\u3000", "", "1,5", "--1", "2.2250738585072011e-308", "4.9e-324",
             "2.4703282292062327e-324", "2.4703282292062328e-324", "1.7976931348623158e308",
             "1.7976931348623159e308", "0." + "0" * 400 + "1", "1" * 800, "0.000001e-320",
             "1e99999999999999999999999", "3.14159265358979323846264338327950288"],
    "date": ["2014-06-18T00:00:00Z", "2014-06-18Z", "2014-06Z", "2014Z", "2014-06-18T12Z",
             "2014-06-18T12:30Z", "2014-02-29T00:00:00Z", "2016-02-29T00:00:00Z", "1900-02-29Z",
             "2000-02-29Z", "0000-01-01Z", "0001-01-01Z", "9999-12-31T23:59:59Z", "2014-13-01Z",
             "2014-00-01Z", "2014-06-31Z", "2014-06-18T24:00:00Z", "2014-06-18T23:60:00Z",
             "2014-06-18T23:59:60Z", "2014-06-18T00:00:00Zjunk", " 2014-06-18Z",
             "2014-06-18T00:00:00", "never", "", "2014-06-18T00:00:0Z", "\u0662014-06-18Z",
             "2014-06-18t00Z", "2014-06-18T00:00:00+01:00"],
    "data": ["QUJD", "QQ==", "QQ=", "QQ", "Q", "QUI=", "QUI", "Q===", "=QQ==", "QQ==QUJD", "Q=Q=",
             "Q=QQ==", "QU JD", "QU*JD", "", "====", "AB=C=", "QQ=x=", "QQ=x", "QUJD=", "QUJDQ=",
             "QR==", "Q\u00e9Q==", "\n\tPD94bWw+\n\t", "+/+/", "-_-_", "QUJD" * 300],
}
# What may stand between or around the pieces of a value's text; an element starts it anew.
SCALAR_NOISE = ["", " ", "\n\t", "<!-- c -->", "<![CDATA[1]]>", "&#x3000;", "&#x661;", "<b/>", "_",
                "&#65;"]


def text(rng):
    return "".join(rng.choice(TEXTS) for _ in range(rng.randrange(0, 4)))


def converting_text(rng, kind):
    """A text of kind that plistlib converts, of random value."""
    if kind == "integer":
        number = rng.randrange(-10 ** rng.randrange(1, 30), 10 ** rng.randrange(1, 30))
        return "0x%x" % abs(number) if rng.random() < 0.2 else str(number)
    if kind == "real":
        number = rng.uniform(-1, 1) * 10.0 ** rng.randrange(-320, 308)
        return rng.choice([repr(number), "%.*e" % (rng.randrange(25), number), "%f" % number])
    if kind == "date":
        moment = datetime.datetime(1, 1, 1) + datetime.timedelta(seconds=rng.randrange(315537897600))
        return moment.strftime("%Y-%m-%dT%H:%M:%S")[:rng.choice([10, 13, 16, 19])] + "Z"
    data = base64.b64encode(rng.randbytes(rng.randrange(40))).decode()
    return "\n\t".join(data[i:i + 12] for i in range(0, len(data), 12))


def scalar(rng):
    kind = rng.choice(list(SCALAR_TEXTS))
    if rng.random() < 0.05:
        return "<%s/>" % kind
    if rng.random() < 0.6:
        return "<%s>%s</%s>" % (kind, converting_text(rng, kind), kind)
    parts = [rng.choice(SCALAR_TEXTS[kind])]
    if rng.random() < 0.3:
        parts.insert(rng.randrange(2), rng.choice(SCALAR_NOISE))
    if rng.random() < 0.1:
        parts.append(rng.choice(SCALAR_TEXTS[kind]))
    return "<%s>%s</%s>" % (kind, "".join(parts), kind)


def value(rng, depth):
    kind = rng.randrange(13 if depth < 4 else 8)
    if kind < 3:
        return "<string>%s</string>" % text(rng) if rng.random() < 0.9 else "<string/>"
    if kind == 3:
        return rng.choice(["<true/>", "<false/>"])
    if kind == 4:
        return scalar(rng)
    kind -= 1
    if kind == 4:
        return rng.choice(["<unknown>%s</unknown>" % text(rng), "<!-- note -->", "<?pi?>", ""])
    if kind == 5:
        return "<key>%s</key>" % rng.choice(KEYS_MADE)
    if kind == 6:
        return "<array/>" if rng.random() < 0.5 else "<dict/>"
    if kind < 10:
        return dictionary(rng, depth + 1)
    return "<array>%s</array>" % "".join(value(rng, depth + 1) for _ in range(rng.randrange(4)))


def dictionary(rng, depth):
    entries = []
    for _ in range(rng.randrange(6)):
        if rng.random() < 0.95:
            entries.append("<key>%s</key>" % rng.choice(KEYS_MADE))
        if rng.random() < 0.95:
            entries.append(value(rng, depth))
        entries.append(rng.choice(["", "\n\t", "\r\n", "<!-- c -->"]))
    return "<dict>%s</dict>" % "".join(entries)


def values_dictionary(rng):
    """A dictionary that holds nothing plistlib refuses but maybe its values' texts."""
    return "<dict>%s</dict>" % "".join(
        "<key>%s</key>%s" % (rng.choice(KEYS_MADE), scalar(rng) if rng.random() < 0.8 else
                             "<string>%s</string>" % text(rng))
        for _ in range(rng.randrange(1, 6)))


def generated(rng):
    """One list: a declaration, a DOCTYPE, the plist element and a root, encoded, maybe broken."""
    encoding = rng.choice(ENCODINGS)
    parts = []
    if encoding or rng.random() < 0.5:
        parts.append('<?xml version="1.0"%s?>\n' % (' encoding="%s"' % encoding if encoding else ""))
    parts.append(rng.choice([
        "", '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n',
        "<!DOCTYPE plist>", "<!DOCTYPE plist [<!-- internal -->]>",
        '<!DOCTYPE plist [<!ENTITY e "com.adobe.InDesign">]>',
        '<!DOCTYPE plist SYSTEM "nowhere.dtd">']))
    shape = rng.random()
    root = (dictionary(rng, 0) if shape < 0.6 else value(rng, 0) if shape < 0.8 else
            values_dictionary(rng))
    if rng.random() < 0.1:
        root += value(rng, 0)
    parts.append('<plist version="1.0">%s</plist>\n' % root if rng.random() < 0.9 else root)
    document = "".join(parts)
    name = (encoding or "utf-8").lower()
    if name == "utf-16":
        data = rng.choice([b"\xff\xfe" + document.encode("utf-16-le"),
                           b"\xfe\xff" + document.encode("utf-16-be"),
                           document.encode("utf-16-le")])
    elif name in ("iso-8859-1", "latin1", "us-ascii", "windows-1252", "macintosh"):
        codec = {"us-ascii": "ascii", "macintosh": "mac-roman"}.get(name, name)
        data = document.encode(codec, errors="xmlcharrefreplace")
    else:
        data = document.encode("utf-8", errors="surrogatepass")
        if rng.random() < 0.1:
            data = b"\xef\xbb\xbf" + data
    if rng.random() < 0.15:
        at = rng.randrange(len(data) + 1)
        data = data[:at] + bytes([rng.randrange(256)]) * rng.randrange(3) + data[at + 1:]
    return data


def reader_value(kind, value):
    """The comparable form of a value as DUMP states it."""
    if kind == "string":
        return (kind, value.decode("utf-8"))
    if kind in ("integer", "real"):
        try:
            return (kind, int(value, 0) if kind == "integer" else repr(float(value)))
        except ValueError:
            return (kind, "unreadable " + value.decode("ascii", errors="replace"))
    if kind in ("date", "data"):
        return (kind, value.decode("ascii") if kind == "date" else value)
    return (kind,)


def answer_of(line):
    """One line of DUMP's answer, decoded from hex, in plistlib_answer's form; None where the
    reader gave no strings. Entries are taken in order, a later key replacing an earlier."""
    strings, entries = line["strings"], line["entries"]
    if strings is None:
        return None
    strings = {key: None if value is None else bytes.fromhex(value).decode("utf-8")
               for key, value in strings.items()}
    if entries is None:
        return (strings, None)
    return (strings, {bytes.fromhex(key).decode("utf-8"): reader_value(kind, bytes.fromhex(value))
                      for key, kind, value in entries})


def answers_of_stream(dump, inputs):
    stream = b"".join(struct.pack("<I", len(data)) + data for data in inputs)
    out = subprocess.run([dump, "--stream"], input=stream, check=True,
                         capture_output=True).stdout.decode()
    answers = [None] * len(inputs)
    for line in out.splitlines():
        answer = json.loads(line)
        answers[answer["index"]] = answer_of(answer)
    return answers


class Tally:
    """The reader's answers held against plistlib's, input by input."""

    def __init__(self):
        self.read = self.names = self.differ = 0
        self.expected = None

    def differs(self, data, answer):
        """Counts the input; true when the two differ beyond the allowance. plistlib's own answer
        is left in expected."""
        self.expected = expected = plistlib_answer(data)
        if expected is not None:
            self.read += 1
        if answer == expected:
            return False
        if encoding_allowance(data, answer is not None):
            self.names += 1
            return False
        self.differ += 1
        return True

    def summary(self):
        return (f"{self.read} read by plistlib, {self.names} apart on an encoding Python's "
                f"codecs know otherwise, {self.differ} differ")


def generate(dump, count, seed):
    rng = random.Random(seed)
    inputs = [generated(rng) for _ in range(count)]
    answers = answers_of_stream(dump, inputs)
    tally = Tally()
    for index, data in enumerate(inputs):
        if tally.differs(data, answers[index]) and tally.differ <= 20:
            print(f"generated {index}: {data!r}\n  reader {answers[index]!r}, "
                  f"plistlib {tally.expected!r}")
    print(f"{count} generated XML lists (seed {seed}), {tally.summary()}")
    return 1 if tally.differ else 0


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    dump, args = argv[1], argv[2:]
    if args[:1] == ["--generate"] and len(args) in (2, 3):
        return generate(dump, int(args[1]), int(args[2]) if len(args) == 3 else 1)
    framed = "--framed" in args
    files = list(files_under(a for a in args if a != "--framed"))
    xml_files = []
    for path in files:
        with open(path, "rb") as f:
            if not info_plist_part(f.read(), framed).startswith(b"bplist00"):
                xml_files.append(path)

    answers = {}
    # One process for many files; the command line stays well under the system's limit.
    for start in range(0, len(xml_files), 500):
        chunk = xml_files[start:start + 500]
        out = subprocess.run([dump] + (["--framed"] if framed else []) + chunk,
                             check=True, capture_output=True, text=True).stdout
        for line in out.splitlines():
            answer = json.loads(line)
            answers[chunk[answer["index"] - (2 if framed else 1)]] = answer_of(answer)

    tally = Tally()
    for path in xml_files:
        with open(path, "rb") as f:
            data = info_plist_part(f.read(), framed)
        if tally.differs(data, answers[path]):
            print(f"{path}: reader {answers[path]!r}, plistlib {tally.expected!r}")
    print(f"{len(xml_files)} XML inputs ({len(files) - len(xml_files)} binary left out), "
          f"{tally.summary()}")
    return 1 if tally.differ else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
