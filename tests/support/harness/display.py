"""What every display of the real-display tests shares, whatever draws it."""

from .processes import Failure


class Display:
    """A display started on entering a with block and stopped on leaving it; a
    subclass starts it in __enter__ and gives stop() and find_windows(pattern,
    timeout, interval, while_waiting)."""

    def __exit__(self, *exc):
        self.stop()

    def wait_window(self, pattern, timeout, while_waiting=None, interval=0.05):
        """The first visible window whose title matches, or a failure after timeout."""
        found = self.find_windows(pattern, timeout, interval, while_waiting)
        if not found:
            raise Failure("no visible window named %r within %.0f s" % (pattern, timeout))
        return found[0]
