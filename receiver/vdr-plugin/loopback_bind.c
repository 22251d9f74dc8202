// Preloaded into the simulated receiver's VDR: VDR opens its SVDRP port on
// every interface unless its host list holds nothing but 127.0.0.1, yet each
// instance needs its own loopback address. An IPv4 bind to "any" is turned
// into a bind to KZV_BIND_ADDRESS, so nothing listens beyond loopback.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

int bind(int fd, const struct sockaddr *addr, socklen_t len)
{
    int (*real)(int, const struct sockaddr *, socklen_t) =
        (int (*)(int, const struct sockaddr *, socklen_t))dlsym(RTLD_NEXT, "bind");
    const char *to = getenv("KZV_BIND_ADDRESS");
    if (to && addr && addr->sa_family == AF_INET && len >= (socklen_t)sizeof(struct sockaddr_in)) {
        struct sockaddr_in in;
        memcpy(&in, addr, sizeof in);
        if (in.sin_addr.s_addr == htonl(INADDR_ANY) && inet_pton(AF_INET, to, &in.sin_addr) == 1)
            return real(fd, (const struct sockaddr *)&in, sizeof in);
    }
    return real(fd, addr, len);
}
