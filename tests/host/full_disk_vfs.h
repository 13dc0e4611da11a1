/*
 * Wraps SQLite's default file system so that a test can switch write failures on and off at run
 * time. Call install() before opening a connection that names this layer; each file then opened
 * through it is a shim in front of a real file, and its I/O calls are forwarded there. The full
 * flag is shared by the whole process, so it reaches files that are already open and stays set
 * until setFull(false).
 */
#pragma once
// A file-system layer for SQLite that behaves like the default one until the test says the
// disk is full; from then on every write fails as a full disk does (SQLITE_FULL).
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace vk::testing {

class FullDiskVfs {
  public:
    static constexpr const char* kName = "vk-full-disk";

    // Registers the layer once; safe to call from every test.
    static void install() {
        // The function-local static runs the registration on the first call only, even when
        // threads race. base() is filled first because the copy below and later open() read it.
        static const bool installed = [] {
            base() = sqlite3_vfs_find(nullptr);
            static sqlite3_vfs vfs = *base();
            vfs.zName = kName;
            // SQLite allocates this many bytes per open file, so the shim and the default layer's
            // own file object share one block. If File takes 16 bytes, the real file starts at
            // offset 16.
            vfs.szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
            vfs.xOpen = open;
            vfs.pNext = nullptr;
            // The 0 keeps the default layer as default: only connections that ask for kName come
            // through here.
            return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
        }();
        (void)installed;
    }
    static void setFull(bool full) { fullFlag().store(full); }

  private:
    // `self` must stay the first member, because SQLite passes its address and real() casts that
    // back to File.
    struct File {
        sqlite3_file self;
        sqlite3_file* real;
    };

    static sqlite3_vfs*& base() {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    // Atomic, since a test may flip it while another thread is writing.
    static std::atomic<bool>& fullFlag() {
        static std::atomic<bool> full{false};
        return full;
    }
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* shim = reinterpret_cast<File*>(file);
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        // Zeroed so that pMethods reads as null below if the real open fails before setting it.
        std::memset(shim->real, 0, static_cast<std::size_t>(base()->szOsFile));
        const int rc = base()->xOpen(base(), name, shim->real, flags, outFlags);
        // SQLite calls xClose even after a failed open when pMethods is set, so a null must be
        // passed on as null.
        shim->self.pMethods =
            shim->real->pMethods != nullptr ? methods(shim->real->pMethods) : nullptr;
        return rc;
    }

    // The table is built once, from the first file opened. Its entries look up each file's own
    // methods at call time, so `from` supplies only the version.
    static const sqlite3_io_methods* methods(const sqlite3_io_methods* from) {
        static sqlite3_io_methods m = [from] {
            sqlite3_io_methods out{};
            out.iVersion = from->iVersion;
            out.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            out.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
                return real(f)->pMethods->xRead(real(f), b, n, at);
            };
            // The flag is checked per write, and a refused write never reaches the real file.
            // Reads, truncation, syncs and locks go on working while the disk is "full".
            out.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
                return fullFlag().load() ? SQLITE_FULL
                                         : real(f)->pMethods->xWrite(real(f), b, n, at);
            };
            out.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return real(f)->pMethods->xTruncate(real(f), size);
            };
            out.xSync = [](sqlite3_file* f, int flags) {
                return real(f)->pMethods->xSync(real(f), flags);
            };
            out.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            out.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
            out.xUnlock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xUnlock(real(f), l);
            };
            out.xCheckReservedLock = [](sqlite3_file* f, int* r) {
                return real(f)->pMethods->xCheckReservedLock(real(f), r);
            };
            out.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            out.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            out.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            out.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
            };
            out.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            out.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            out.xShmUnmap = [](sqlite3_file* f, int del) {
                return real(f)->pMethods->xShmUnmap(real(f), del);
            };
            out.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** p) {
                return real(f)->pMethods->xFetch(real(f), at, n, p);
            };
            out.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            };
            return out;
        }();
        return &m;
    }
};

}  // namespace vk::testing
