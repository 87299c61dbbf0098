"""Types a line and a tab into an interactive bash on a pseudo-terminal, where readline applies
the completion as a user sees it, and prints what the line then holds.

usage: typed_line.py HELPERS(yes|no) COMPLETION_SCRIPT LINE
"""
import os
import pty
import select
import sys
import time

helpers, completion, line = sys.argv[1:]
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(TERM="dumb", INPUTRC="/dev/null", HISTFILE="/dev/null", PS1="$ ")
    os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])


def send(text):
    os.write(fd, text.encode())


def read_until(marker, seconds=10):
    seen, deadline = b"", time.monotonic() + seconds
    while marker not in seen and time.monotonic() < deadline:
        if select.select([fd], [], [], 0.1)[0]:
            try:
                seen += os.read(fd, 4096)
            except OSError:
                break
    return seen.decode(errors="replace")


if helpers == "yes":
    send("source /usr/share/bash-completion/bash_completion\n")
send("source '%s'\n" % completion.replace("'", "'\\''"))
# Ctrl-X prints the line between markers that the echo of the typing cannot hold.
send("""bind -x '"\\C-x": printf "\\n<<%s>>\\n" "$READLINE_LINE"'\n""")
send("echo 'rea''dy'\n")
read_until(b"ready\r\n")
send(line + "\t")
# Readline completes before it reads the next key; the pause only keeps the echo in order.
time.sleep(0.2)
send("\x18")
seen = read_until(b">>\r\n")
os.kill(pid, 9)
os.waitpid(pid, 0)
start = seen.rfind("<<")
print(seen[start + 2 : seen.rfind(">>")] if start >= 0 else "(no line; the terminal showed %r)" % seen)
