/* The date of a test run for 32-bit wine, preloaded in the place that libfaketime takes for 64-bit
 * wine. Wine's 32-bit host side reads the clock through glibc's calls for 64-bit time
 * (__clock_gettime64 and its kin), which the 32-bit libfaketime does not replace: with it the date
 * stays today's. This library replaces them. FAKETIME="@YYYY-MM-DD HH:MM:SS" is the local time at
 * the process's first look at the clock, as libfaketime reads it, and the clock runs on from there;
 * the monotonic clocks are left alone.
 *
 * Built by tests/e2e/wine_runs.py with the build machine's C compiler, without the C library's
 * headers or libraries (cc -m32 -shared -nostdlib), since a 64-bit machine need have no 32-bit
 * development files: the few declarations it needs are written out here, in glibc's i386 layout.
 */

struct Tm64 { /* struct tm */
  int sec, min, hour, mday, mon, year, wday, yday, isdst;
  long gmtoff;
  const char* zone;
};
struct Timespec64 { /* struct __timespec64: 64-bit seconds, 32-bit nanoseconds and padding */
  long long sec;
  long nsec;
  long padding;
};
struct Timeval64 { /* struct __timeval64 */
  long long sec;
  long long usec;
};

extern char* getenv(const char* name);
extern void* dlsym(void* handle, const char* symbol);
extern long long __mktime64(struct Tm64* tm);
#define NEXT_LIBRARY ((void*)-1L) /* RTLD_NEXT */
#define CLOCK_REALTIME 0
#define CLOCK_REALTIME_COARSE 5

typedef int (*ClockCall)(int clock, struct Timespec64* now);

static ClockCall realClock;
static long long offset; /* seconds between the fake clock and the real one */

/* Reads count digits at text into *value; the number of characters read, 0 when they are not
 * digits. */
static int readDigits(const char* text, int count, int* value) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    n = n * 10 + (text[i] - '0');
  }
  *value = n;
  return count;
}

/* FAKETIME's date as seconds since the epoch; 0 (no change) when it is not "@YYYY-MM-DD HH:MM:SS". */
static long long fakeStart(void) {
  const char* text = getenv("FAKETIME");
  struct Tm64 tm = {0};
  if (text == 0 || text[0] != '@') return 0;
  const char* p = text + 1;
  int year = 0;
  int month = 0;
  if (!readDigits(p, 4, &year) || p[4] != '-' || !readDigits(p + 5, 2, &month) || p[7] != '-' ||
      !readDigits(p + 8, 2, &tm.mday) || p[10] != ' ' || !readDigits(p + 11, 2, &tm.hour) || p[13] != ':' ||
      !readDigits(p + 14, 2, &tm.min) || p[16] != ':' || !readDigits(p + 17, 2, &tm.sec)) {
    return 0;
  }
  tm.year = year - 1900;
  tm.mon = month - 1;
  tm.isdst = -1;
  return __mktime64(&tm);
}

static void start(void) {
  ClockCall clock = (ClockCall)dlsym(NEXT_LIBRARY, "__clock_gettime64");
  struct Timespec64 now = {0, 0, 0};
  long long when = fakeStart();
  if (clock != 0 && clock(CLOCK_REALTIME, &now) == 0 && when != 0) offset = when - now.sec;
  realClock = clock;
}

int __clock_gettime64(int clock, struct Timespec64* now) {
  if (realClock == 0) start();
  if (realClock == 0) return -1;
  int result = realClock(clock, now);
  if (result == 0 && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE)) now->sec += offset;
  return result;
}

int __gettimeofday64(struct Timeval64* now, void* zone) {
  struct Timespec64 exact;
  (void)zone;
  if (__clock_gettime64(CLOCK_REALTIME, &exact) != 0) return -1;
  if (now != 0) {
    now->sec = exact.sec;
    now->usec = exact.nsec / 1000;
  }
  return 0;
}

long long __time64(long long* when) {
  struct Timespec64 exact;
  if (__clock_gettime64(CLOCK_REALTIME, &exact) != 0) return -1;
  if (when != 0) *when = exact.sec;
  return exact.sec;
}
