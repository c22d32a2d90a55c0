/* The raw program the screen is measured against: a full-screen frame written at once in raw
 * mode, then every key answered with a redraw of one line, waiting in poll() on the terminal. */
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static struct termios saved;

static void put(const char* text) { (void)!write(1, text, strlen(text)); }

int main(void)
{
    struct termios raw;
    if (tcgetattr(0, &saved) != 0)
        return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    put("\033[?1049h\033[?25l\033[H\033[2J\033[44;37m Drives  Exit\033[0m\033[25;1H F10 Menu");
    char key[64];
    int count = 0;
    for (;;) {
        struct pollfd terminal = { 0, POLLIN, 0 };
        if (poll(&terminal, 1, -1) < 0 || (terminal.revents & (POLLHUP | POLLERR)))
            break;
        ssize_t got = read(0, key, sizeof key);
        if (got <= 0 || key[0] == 'q')
            break;
        char line[64];
        snprintf(line, sizeof line, "\033[3;1HKey %d", ++count);
        put(line);
    }
    put("\033[?25h\033[?1049l");
    tcsetattr(0, TCSANOW, &saved);
    return 0;
}
