// Starts a program with the caller's line on a Unix socket, as a BBS hands a
// door its connection:
//   pg_on_socket [--small-send-buffer] [--no-h] SOCKET-PATH FD PROGRAM [ARGS...]
// connects to SOCKET-PATH, puts the connection on descriptor FD and runs
// PROGRAM -HFD ARGS... in its place (with --no-h PROGRAM ARGS..., for a
// program told the descriptor by its drop file). With --small-send-buffer the program's
// side of the socket sends through a buffer as small as the system allows, so
// that a caller who stops reading stalls the program's output after a few
// kilobytes (as a vanished caller on a TCP connection does).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const bool small_buffer = argc > 1 && std::strcmp(argv[1], "--small-send-buffer") == 0;
  if (small_buffer) {
    --argc;
    ++argv;
  }
  const bool no_h = argc > 1 && std::strcmp(argv[1], "--no-h") == 0;
  if (no_h) {
    --argc;
    ++argv;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: pg_on_socket [--small-send-buffer] [--no-h] SOCKET-PATH FD PROGRAM [ARGS...]\n");
    return 2;
  }
  int fd = std::atoi(argv[2]);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  if (std::strlen(argv[1]) >= sizeof addr.sun_path || fd < 3) {
    std::fprintf(stderr, "pg_on_socket: bad socket path or descriptor\n");
    return 2;
  }
  std::strcpy(addr.sun_path, argv[1]);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  int small = 1;  // the system raises it to its minimum
  if (s < 0 || (small_buffer && setsockopt(s, SOL_SOCKET, SO_SNDBUF, &small, sizeof small) != 0) ||
      connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("pg_on_socket: connect");
    return 127;
  }
  if (s != fd) {
    if (dup2(s, fd) < 0) {
      std::perror("pg_on_socket: dup2");
      return 127;
    }
    close(s);
  }
  std::string h = "-H" + std::to_string(fd);
  std::vector<char*> args = {argv[3]};
  if (!no_h) args.push_back(h.data());
  for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(argv[3], args.data());
  std::perror("pg_on_socket: exec");
  return 127;
}
