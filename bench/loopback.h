// The pieces of the benchmarks' own HTTP servers on a loopback port: listening, reading a
// request, sending an answer whole.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace benchloop {

// A socket listening on a free loopback port (its number in `port`); the program ends when
// there is none.
inline int listenOnLoopback(int backlog, int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    std::fprintf(stderr, "cannot listen: %s\n", std::strerror(errno));
    std::exit(1);
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// Reads a request's head and its body whole (10 s at most without a byte) and answers its path.
inline std::string readRequest(int fd) {
  std::string request;
  char buf[8192];
  std::size_t headEnd = std::string::npos;
  std::size_t length = 0;
  for (;;) {
    if (headEnd != std::string::npos && request.size() >= headEnd + 4 + length) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;
    const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
    if (got <= 0) break;
    request.append(buf, static_cast<std::size_t>(got));
    if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
      for (const char* name : {"Content-Length: ", "content-length: "}) {
        if (const auto at = request.find(name); at != std::string::npos && at < headEnd)
          length = std::strtoul(request.c_str() + at + std::strlen(name), nullptr, 10);
      }
    }
  }
  const auto space = request.find(' ');
  const auto end = request.find_first_of(" ?", space + 1);
  return space == std::string::npos ? std::string() : request.substr(space + 1, end - space - 1);
}

// Sends `data` whole; false when the peer stopped reading.
inline bool sendAll(int fd, std::string_view data) {
  for (std::size_t sent = 0; sent < data.size();) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace benchloop
