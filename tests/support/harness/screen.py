"""One screenshot, read in the client pixels of a window or of the whole screen."""

from .board import BACKGROUND_SPOT, PICTURE_SIZE, field_client, field_outer
from .processes import run_tool


class Shot:
    """8-bit RGB pixels of the whole screen, row by row; coordinates count from the
    origin, the client area's top-left corner on the screen ((0, 0): the screen)."""

    def __init__(self, data, width, height, origin=(0, 0)):
        self.data = data
        self.width = width
        self.height = height
        self.origin = origin

    def pixel(self, x, y):
        """RGB of pixel (x, y)."""
        ox, oy = self.origin
        offset = ((oy + y) * self.width + ox + x) * 3
        return tuple(self.data[offset:offset + 3])

    def region(self, rect):
        """RGB bytes of a rectangle (left, top, width, height), row by row."""
        left, top, width, height = rect
        ox, oy = self.origin
        rows = []
        for y in range(top + oy, top + oy + height):
            offset = (y * self.width + left + ox) * 3
            rows.append(self.data[offset:offset + width * 3])
        return b"".join(rows)

    def find_picture(self, pixels, size=PICTURE_SIZE):
        """Where a square picture of size x size pixels is shown whole: its (left, top)
        from the origin, or None."""
        first_row = pixels[:size * 3]
        ox, oy = self.origin
        start = 0
        while True:
            offset = self.data.find(first_row, start)
            if offset < 0:
                return None
            start = offset + 1
            if offset % 3:
                continue
            left = (offset // 3) % self.width - ox
            top = (offset // 3) // self.width - oy
            if left + ox + size <= self.width and top + oy + size <= self.height and \
                    self.region((left, top, size, size)) == pixels:
                return left, top

    def save_png(self, path):
        run_tool(["convert", "-size", "%dx%d" % (self.width, self.height), "-depth", "8",
                  "rgb:-", "png:" + path], stdin_bytes=self.data)

    # The game's board, with the game window's client area as the origin.

    def background(self):
        return self.pixel(*BACKGROUND_SPOT)

    def is_bare(self, rect):
        """True when the rectangle shows nothing but window background."""
        return self.region(rect) == bytes(self.background()) * (rect[2] * rect[3])

    def field_hidden(self, n):
        return self.is_bare(field_outer(n))

    def field_picture(self, n):
        """The 80 x 80 pixels of field n's client area with its border on."""
        return self.region(field_client(n))

    def field_picture_borderless(self, n):
        """The 80 x 80 pixels at field n's top-left, where a borderless field draws."""
        left, top, _, _ = field_outer(n)
        return self.region((left, top, PICTURE_SIZE, PICTURE_SIZE))
