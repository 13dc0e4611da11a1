/*
 * Builds an XImage whose pixels live in a System V shared-memory segment, so the server can write
 * them without sending them over the connection. The constructor stops at the first failed step,
 * and the destructor tells from the -1, null and false starting values what there is to undo.
 * read() works only after the attach request was sent.
 */
#include "platform/linux/x11_shared_image.h"

namespace vk::gtk {

SharedImage::SharedImage(::Display* x, unsigned width, unsigned height,
                         const SharedMemoryCalls& calls)
    : x_(x), calls_(calls) {
    // 0 is a valid segment id, possibly another program's: "none" has to be -1.
    info_.shmid = -1;
    info_.shmaddr = nullptr;
    info_.readOnly = False;

    const int screen = DefaultScreen(x);
    image_.reset(calls_.createImage(x, DefaultVisual(x, screen),
                                    static_cast<unsigned>(DefaultDepth(x, screen)), ZPixmap,
                                    nullptr, &info_, width, height));
    if (!image_) {
        return;
    }
    // The size comes from bytes_per_line, which includes any row padding, so the image header is
    // needed first.
    info_.shmid = calls_.getSegment(
        IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * image_->height,
        IPC_CREAT | 0600);
    if (info_.shmid < 0) {
        return;
    }
    void* address = calls_.mapSegment(info_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        return;
    }
    info_.shmaddr = static_cast<char*>(address);
    image_->data = info_.shmaddr;
    attached_ = calls_.attachToServer(x, &info_) != 0;
}

SharedImage::~SharedImage() {
    if (attached_) {
        // The server is made to let go before the segment is unmapped and removed.
        calls_.detachFromServer(x_, &info_);
        XSync(x_, False);
    }
    if (image_) {
        image_->data = nullptr;  // the segment is not Xlib's to free
    }
    if (info_.shmaddr != nullptr) {
        calls_.unmapSegment(info_.shmaddr);
    }
    if (info_.shmid >= 0) {
        calls_.controlSegment(info_.shmid, IPC_RMID, nullptr);
    }
}

bool SharedImage::read(int x, int y) {
    return attached_ && XShmGetImage(x_, DefaultRootWindow(x_), image_.get(), x, y, AllPlanes) != 0;
}

}  // namespace vk::gtk
