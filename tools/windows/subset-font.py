#!/usr/bin/env python3
"""subset-font.py <NotoSansCJK-Regular.ttc> <out.otf>

Takes Noto Sans Mono CJK TC out of Debian's Noto Sans CJK collection and keeps only the characters that code page
950 can hold (with Latin-1 beside ASCII), which is all a line of the lists can show: about 8 MB instead of the whole
collection's 19 MB. The family name stays, so that the program finds it under the name it asks for."""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

FAMILY = "Noto Sans Mono CJK TC"


def cp950_characters():
    chars = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
    for lead in range(0x81, 0xFF):
        for trail in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)):
            try:
                chars.update(ord(c) for c in bytes([lead, trail]).decode("cp950"))
            except UnicodeDecodeError:
                pass
    return chars


def main():
    source, out = sys.argv[1], sys.argv[2]
    collection = TTCollection(source)
    index = next(i for i, font in enumerate(collection.fonts)
                 if font["name"].getDebugName(1) == FAMILY and font["name"].getDebugName(2) == "Regular")
    options = subset.Options()
    options.font_number = index
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    options.notdef_outline = True
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=cp950_characters())
    subsetter.subset(font)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    subset.save_font(font, out + ".part", options)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
