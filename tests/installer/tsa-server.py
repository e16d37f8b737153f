"""An RFC 3161 time-stamp server for the release tests: each request POSTed to it is answered by `openssl ts
-reply` with the configuration given, on a free port of 127.0.0.1 that it writes to <port file>.
    python3 tsa-server.py <openssl ts configuration> <port file>
"""
import http.server
import os
import subprocess
import sys
import tempfile

config, port_file = sys.argv[1:]


class Stamps(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        with tempfile.NamedTemporaryFile() as request:
            request.write(query)
            request.flush()
            reply = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", request.name],
                                   capture_output=True, check=True).stdout
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Stamps)
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_port))
os.replace(port_file + ".part", port_file)
server.serve_forever()
