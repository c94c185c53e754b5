"""What every display of the real-display tests shares, whatever draws it."""

from .processes import Failure, wait_until


class Display:
    """A display started on entering a with block and stopped on leaving it; a
    subclass starts it in __enter__ and gives stop() and windows_named(pattern),
    the ids of the visible windows whose title matches now."""

    def __exit__(self, *exc):
        self.stop()

    def find_windows(self, pattern, timeout=0, interval=0.05, while_waiting=None):
        """Ids of visible windows whose title matches the regular expression, polled up
        to timeout seconds; while_waiting() is called before every look."""
        def search():
            if while_waiting is not None:
                while_waiting()
            return self.windows_named(pattern)
        return wait_until(search, timeout, interval)

    def wait_window(self, pattern, timeout, while_waiting=None, interval=0.05):
        """The first visible window whose title matches, or a failure after timeout."""
        found = self.find_windows(pattern, timeout, interval, while_waiting)
        if not found:
            raise Failure("no visible window named %r within %.0f s" % (pattern, timeout))
        return found[0]
