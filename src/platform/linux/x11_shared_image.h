#pragma once
// One shared-memory image for copying a display from the X server: a segment made for it,
// mapped here and attached by the server. Whatever part of the set-up failed, only what was
// actually made is released again.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <memory>

namespace vk::gtk {

// The system and X calls the set-up and release are made of; tests replace them to make
// one step fail and see what is released.
struct SharedMemoryCalls {
    XImage* (*createImage)(::Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*,
                           unsigned int, unsigned int) = XShmCreateImage;
    int (*getSegment)(key_t, size_t, int) = shmget;
    void* (*mapSegment)(int, const void*, int) = shmat;
    int (*unmapSegment)(const void*) = shmdt;
    int (*controlSegment)(int, int, struct shmid_ds*) = shmctl;
    Bool (*attachToServer)(::Display*, XShmSegmentInfo*) = XShmAttach;
    Bool (*detachFromServer)(::Display*, XShmSegmentInfo*) = XShmDetach;
};

class SharedImage {
  public:
    // Sets up an image of `width` by `height` pixels in the default visual; check ready().
    SharedImage(::Display* x, unsigned width, unsigned height, const SharedMemoryCalls& calls = {});
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    // Whether every step of the set-up succeeded on this side (the server reports its part
    // of attaching through the error trap of the read).
    bool ready() const { return attached_; }
    // Copies the root window's pixels from (x, y) into the image.
    bool read(int x, int y);
    const XImage& image() const { return *image_; }

  private:
    struct ImageDeleter {
        void operator()(XImage* image) const { XDestroyImage(image); }
    };

    ::Display* x_;
    SharedMemoryCalls calls_;
    XShmSegmentInfo info_{};  // shmid -1 and no address until the segment is made and mapped
    std::unique_ptr<XImage, ImageDeleter> image_;
    bool attached_ = false;
};

}  // namespace vk::gtk
