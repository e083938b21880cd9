#!/usr/bin/env python3
"""Local update-feed server for the update checker's tests.

Serves one scenario per path on 127.0.0.1 (an ephemeral port), logs each
request with its User-Agent, and stops by itself after --lifetime seconds.

  /<name>                  the file <root>/<name> as JSON
  /html                    an HTML page with status 200
  /status/<code>           that status
  /redirect/<n>/<name>     n redirects, then /<name>
  /stall                   accepts and never answers
  /drip/<name>             the file at 100 bytes per second
  /big                     a 50 MB body
  /deep/<n>                n nested "["
"""
import argparse, http.server, os, socket, sys, threading, time

parser = argparse.ArgumentParser()
parser.add_argument('--root', required=True)
parser.add_argument('--log', required=True)
parser.add_argument('--port-file', required=True)
parser.add_argument('--lifetime', type=float, default=300)
args = parser.parse_args()
sys.stderr = open(args.log + '.err', 'a', buffering=1)

stopping = threading.Event()
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a):
        pass

    def answer(self, status, body, ctype='application/json', headers=()):
        self.send_response(status)
        self.send_header('Content-Type', ctype)
        self.send_header('Content-Length', str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def file(self, name):
        path = os.path.join(args.root, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, 'rb') as f:
            return f.read()

    def do_GET(self):
        with log_lock, open(args.log, 'a') as log:
            log.write('%s\t%s\n' % (self.path, self.headers.get('User-Agent', '')))
        parts = [p for p in self.path.split('?')[0].split('/') if p]
        try:
            self.route(parts)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def route(self, parts):
        head = parts[0] if parts else ''
        if head == 'html':
            self.answer(200, b'<!DOCTYPE html><html><body>Not here</body></html>', 'text/html')
        elif head == 'status':
            self.answer(int(parts[1]), b'{}')
        elif head == 'redirect':
            n, name = int(parts[1]), parts[2]
            target = '/redirect/%d/%s' % (n - 1, name) if n > 1 else '/' + name
            self.answer(302, b'', headers=[('Location', target)])
        elif head == 'stall':
            while not stopping.wait(0.05):
                pass
        elif head == 'drip':
            body = self.file(parts[1]) or b'{}'
            self.send_response(200)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            for i in range(len(body)):
                if stopping.is_set():
                    return
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(0.01)
        elif head == 'big':
            size, chunk = 50 * 1024 * 1024, b' ' * 65536
            self.send_response(200)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(size))
            self.end_headers()
            for _ in range(size // len(chunk)):
                self.wfile.write(chunk)
        elif head == 'deep':
            self.answer(200, b'[' * int(parts[1]))
        else:
            body = self.file(head)
            if body is None:
                self.answer(404, b'{}')
            else:
                self.answer(200, body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def server_bind(self):
        # HTTPServer's own looks the host name up, which waits on DNS.
        socketserver_bind(self)
        self.server_name, self.server_port = self.server_address[:2]


socketserver_bind = http.server.socketserver.TCPServer.server_bind


server = Server(('127.0.0.1', 0), Handler)

# A port on which nothing listens, for the refused connection.
closed = socket.socket()
closed.bind(('127.0.0.1', 0))
closed_port = closed.getsockname()[1]
closed.close()

with open(args.port_file + '.tmp', 'w') as f:
    f.write('%d %d\n' % (server.server_address[1], closed_port))
os.replace(args.port_file + '.tmp', args.port_file)


def stop_later():
    time.sleep(args.lifetime)
    stopping.set()
    server.shutdown()


threading.Thread(target=stop_later, daemon=True).start()
server.serve_forever(poll_interval=0.1)
stopping.set()
sys.exit(0)
