"""A few threads for work that would stall pyftpdlib's IO loop, which serves
every session: a password hash takes a good part of a tenth of a second. Each
result goes back to the loop through a pipe that wakes it, because the loop's
scheduler may only be touched from the loop's own thread."""

import collections
import os
import threading
from concurrent.futures import ThreadPoolExecutor

from pyftpdlib.log import logger


class LoopWorkers:
    def __init__(self, ioloop, threads):
        self.ioloop = ioloop
        self.pool = ThreadPoolExecutor(threads, thread_name_prefix="loop-worker")
        self.finished = collections.deque()  # filled by workers, emptied by the loop
        self._fileno, self._wake_fd = os.pipe()  # the loop sorts by _fileno
        os.set_blocking(self._fileno, False)
        os.set_blocking(self._wake_fd, False)
        self._lock = threading.Lock()  # no wake-up write into a closed, reused fd
        self._closed = False
        ioloop.register(self._fileno, self, ioloop.READ)

    def submit(self, work, then):
        """Runs work() in a worker, then then(future) on the loop."""
        self.pool.submit(work).add_done_callback(lambda future: self._done(future, then))

    def _done(self, future, then):
        with self._lock:
            if self._closed:
                return
            self.finished.append((future, then))
            try:
                os.write(self._wake_fd, b"\0")
            except BlockingIOError:
                pass  # the pipe is full, so the loop is woken already

    def close(self):
        with self._lock:
            if self._closed:
                return
            self._closed = True
            self.ioloop.unregister(self._fileno)
            os.close(self._fileno)
            os.close(self._wake_fd)
        # Queued checks would hold up the exit; the one running ends soon.
        self.pool.shutdown(wait=False, cancel_futures=True)

    # --- what the IO loop calls on a registered object

    def readable(self):
        return True

    def writable(self):
        return False

    def handle_read_event(self):
        try:
            while os.read(self._fileno, 4096):
                pass
        except BlockingIOError:
            pass
        while self.finished:
            future, then = self.finished.popleft()
            try:
                then(future)
            except Exception:
                logger.exception("error handing back a worker's result")

    def handle_close(self):
        self.close()

    def handle_error(self):
        logger.exception("error in the loop's worker pipe")
