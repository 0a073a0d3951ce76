#!/usr/bin/env python3
"""A notice server on 127.0.0.1 for the end-to-end test.

    notice_server.py PORT_FILE LOG_FILE softcon=FILE netcon=FILE

Listens on a free port (written to PORT_FILE), answers each request for a
path ending in one of the names with that file's bytes (HTTP/1.0, with a
Content-Length), anything else with 404, and appends every request it got,
byte for byte in hexadecimal, to LOG_FILE, one a line.
"""
import os
import socket
import sys


def main():
    port_file, log_file = sys.argv[1], sys.argv[2]
    files = {}
    for arg in sys.argv[3:]:
        name, path = arg.split("=", 1)
        with open(path, "rb") as f:
            files[name] = f.read()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)

    while True:
        conn, _ = server.accept()
        conn.settimeout(10)
        request = b""
        try:
            while b"\r\n\r\n" not in request:
                chunk = conn.recv(4096)
                if not chunk:
                    break
                request += chunk
            # The rest of the request, if any, comes with it or not at all.
            conn.settimeout(0.2)
            try:
                request += conn.recv(4096)
            except socket.timeout:
                pass
            with open(log_file, "a") as log:
                log.write(request.hex() + "\n")
            target = request.split(b" ")[1].decode("latin-1") if b" " in request else ""
            body = None
            for name, data in files.items():
                if target.endswith("/lantoshut/" + name + ".txt"):
                    body = data
            if body is None:
                conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
            else:
                conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n"
                             b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
        except OSError:
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main()
