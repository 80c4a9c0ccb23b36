// Lets the released Linux programs start on glibc 2.28 and newer although
// they are built against a newer one: every call that the newer library
// gives a newer version goes to its oldest version (which every glibc since
// keeps), and the few functions with no old version are defined here. Linked
// with the --wrap options of cmake/old_glibc.cmake; x86-64 only.
#include <features.h>

#if defined(__GLIBC__) && defined(__x86_64__)

#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

struct stat;
struct stat64;

// The version is a string: clang-format would split a bare GLIBC_2.2.5.
#define STARCZ_OLD(name, version) __asm__(".symver starcz_old_" #name "," #name "@" version)

// Defined here for this program only: the system's libraries keep their own.
#define STARCZ_OWN __attribute__((visibility("hidden")))

extern "C" {

// The program start. Programs built for glibc 2.34 and newer leave the
// constructors to the library; older ones run them themselves, as here.
using MainFunction = int (*)(int, char**, char**);
using InitFunction = void (*)(int, char**, char**);
int starcz_old___libc_start_main(MainFunction, int, char**, InitFunction, void (*)(), void (*)(), void*);
STARCZ_OLD(__libc_start_main, "GLIBC_2.2.5");
extern InitFunction __init_array_start[] __attribute__((visibility("hidden")));
extern InitFunction __init_array_end[] __attribute__((visibility("hidden")));
void _init();

static void run_constructors(int argc, char** argv, char** env) {
  _init();
  for (InitFunction* f = __init_array_start; f != __init_array_end; ++f) (*f)(argc, argv, env);
}

int __wrap___libc_start_main(MainFunction main, int argc, char** argv, InitFunction init, void (*fini)(),
                             void (*rtld_fini)(), void* stack_end) {
  return starcz_old___libc_start_main(main, argc, argv, init != nullptr ? init : run_constructors, fini,
                                      rtld_fini, stack_end);
}

// Threads, thread keys, the dynamic loader and libm: their oldest versions.
#define STARCZ_FORWARD(result, name, params, args) \
  result starcz_old_##name params;                 \
  STARCZ_OLD(name, "GLIBC_2.2.5");                 \
  result __wrap_##name params {                    \
    return starcz_old_##name args;                 \
  }

STARCZ_FORWARD(int, pthread_create, (pthread_t * t, const pthread_attr_t* a, void* (*f)(void*), void* p),
               (t, a, f, p))
STARCZ_FORWARD(int, pthread_detach, (pthread_t t), (t))
STARCZ_FORWARD(int, pthread_join, (pthread_t t, void** r), (t, r))
STARCZ_FORWARD(int, pthread_once, (pthread_once_t * o, void (*f)()), (o, f))
STARCZ_FORWARD(int, pthread_key_create, (pthread_key_t * k, void (*d)(void*)), (k, d))
STARCZ_FORWARD(int, __pthread_key_create, (pthread_key_t * k, void (*d)(void*)), (k, d))
STARCZ_FORWARD(int, pthread_key_delete, (pthread_key_t k), (k))
STARCZ_FORWARD(void*, pthread_getspecific, (pthread_key_t k), (k))
STARCZ_FORWARD(int, pthread_setspecific, (pthread_key_t k, const void* v), (k, v))
STARCZ_FORWARD(int, pthread_sigmask, (int how, const sigset_t* set, sigset_t* old), (how, set, old))
STARCZ_FORWARD(int, pthread_mutex_trylock, (pthread_mutex_t * m), (m))
STARCZ_FORWARD(void*, dlopen, (const char* file, int mode), (file, mode))
STARCZ_FORWARD(void*, dlsym, (void* handle, const char* name), (handle, name))
#ifdef STARCZ_OLD_GLIBC_MATH
STARCZ_FORWARD(double, log, (double x), (x))
STARCZ_FORWARD(double, pow, (double x, double y), (x, y))
#endif

// stat() and its kind became functions of their own in 2.33; before, they
// were the __xstat family with the layout version (1 on x86-64).
int starcz_old___xstat64(int, const char*, struct stat64*);
int starcz_old___lxstat64(int, const char*, struct stat64*);
int starcz_old___fxstat64(int, int, struct stat64*);
int starcz_old___fxstatat64(int, int, const char*, struct stat64*, int);
STARCZ_OLD(__xstat64, "GLIBC_2.2.5");
STARCZ_OLD(__lxstat64, "GLIBC_2.2.5");
STARCZ_OLD(__fxstat64, "GLIBC_2.2.5");
STARCZ_OLD(__fxstatat64, "GLIBC_2.4");

STARCZ_OWN int stat(const char* path, struct stat* info) {
  return starcz_old___xstat64(1, path, reinterpret_cast<struct stat64*>(info));
}
STARCZ_OWN int stat64(const char* path, struct stat64* info) {
  return starcz_old___xstat64(1, path, info);
}
STARCZ_OWN int lstat(const char* path, struct stat* info) {
  return starcz_old___lxstat64(1, path, reinterpret_cast<struct stat64*>(info));
}
STARCZ_OWN int lstat64(const char* path, struct stat64* info) {
  return starcz_old___lxstat64(1, path, info);
}
STARCZ_OWN int fstat(int fd, struct stat* info) {
  return starcz_old___fxstat64(1, fd, reinterpret_cast<struct stat64*>(info));
}
STARCZ_OWN int fstat64(int fd, struct stat64* info) {
  return starcz_old___fxstat64(1, fd, info);
}
STARCZ_OWN int fstatat(int dir, const char* path, struct stat* info, int flags) {
  return starcz_old___fxstatat64(1, dir, path, reinterpret_cast<struct stat64*>(info), flags);
}
STARCZ_OWN int fstatat64(int dir, const char* path, struct stat64* info, int flags) {
  return starcz_old___fxstatat64(1, dir, path, info, flags);
}

// Read by the C++ runtime to skip atomic operations: never, here.
STARCZ_OWN char __libc_single_threaded = 0;

// The C++ runtime seeds std::random_device with it (2.36).
STARCZ_OWN uint32_t arc4random() {
  uint32_t value = 0;
  while (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value) && errno == EINTR) {
  }
  return value;
}

// The unwinder asks for the object holding a code address and its unwind
// table (2.35); the same answer from the list of loaded objects.
struct FindObject {
  void* pc;
  dl_find_object* result;
  bool found;
};

static int find_in(dl_phdr_info* info, size_t, void* data) {
  auto* find = static_cast<FindObject*>(data);
  const auto pc = reinterpret_cast<uintptr_t>(find->pc);
  uintptr_t low = UINTPTR_MAX, high = 0;
  bool holds = false;
  void* eh_frame = nullptr;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD) {
      if (start < low) low = start;
      if (start + segment.p_memsz > high) high = start + segment.p_memsz;
      if (pc >= start && pc < start + segment.p_memsz) holds = true;
    } else if (segment.p_type == PT_GNU_EH_FRAME) {
      eh_frame = reinterpret_cast<void*>(start);
    }
  }
  if (!holds) return 0;
  find->result->dlfo_flags = 0;
  find->result->dlfo_map_start = reinterpret_cast<void*>(low);
  find->result->dlfo_map_end = reinterpret_cast<void*>(high);
  find->result->dlfo_link_map = nullptr;
  find->result->dlfo_eh_frame = eh_frame;
  find->found = true;
  return 1;
}

STARCZ_OWN int _dl_find_object(void* pc, dl_find_object* result) {
  FindObject find{pc, result, false};
  dl_iterate_phdr(find_in, &find);
  return find.found ? 0 : -1;
}

}  // extern "C"

#endif
