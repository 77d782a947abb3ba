// The avatar job of bench/quality.sh done with libvips in one process: the photo
// thumbnailed to 142 x 142 (stretched), inserted at (1, 1) into each of the thirty
// background frames, badge ((i - 1) mod 14) + 1 at (111, 9), the frames joined into one
// tall image of 144-pixel pages and saved by gifsave (cgif, libimagequant).
//
//   vantrel-quality-vips-peer PHOTO IMG_DIR OUT.gif
#include <stdio.h>
#include <vips/vips.h>

enum { kFrames = 30, kBadges = 14, kSide = 142, kPage = 144, kDelayMs = 100 };

static int fail(const char* what) {
    fprintf(stderr, "vips peer: %s: %s\n", what, vips_error_buffer());
    return 1;
}

// The first three bands: a BMP read with an alpha band would not join the others.
static VipsImage* rgb(VipsImage* in, VipsObject* scope) {
    if (in->Bands <= 3) return in;
    VipsImage* out = NULL;
    if (vips_extract_band(in, &out, 0, "n", 3, NULL)) return NULL;
    vips_object_local(scope, out);
    return out;
}

static VipsImage* load(const char* dir, char kind, int number, VipsObject* scope) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%c%d.bmp", dir, kind, number);
    VipsImage* image = vips_image_new_from_file(path, NULL);
    if (image == NULL) return NULL;
    vips_object_local(scope, image);
    return rgb(image, scope);
}

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return fail("init");
    if (argc != 4) {
        fprintf(stderr, "usage: %s PHOTO IMG_DIR OUT.gif\n", argv[0]);
        return 2;
    }
    VipsObject* scope = VIPS_OBJECT(vips_image_new());
    VipsImage* photo = NULL;
    if (vips_thumbnail(argv[1], &photo, kSide, "height", kSide, "size", VIPS_SIZE_FORCE, NULL))
        return fail("thumbnail");
    vips_object_local(scope, photo);
    // Thumbnailing reads the photo once, top to bottom; the thirty frames read it in memory.
    VipsImage* inMemory = vips_image_copy_memory(photo);
    if (inMemory == NULL) return fail("thumbnail in memory");
    vips_object_local(scope, inMemory);
    photo = rgb(inMemory, scope);
    if (photo == NULL) return fail("photo bands");

    VipsImage* frames[kFrames];
    for (int i = 1; i <= kFrames; ++i) {
        VipsImage* background = load(argv[2], 'v', i, scope);
        VipsImage* badge = load(argv[2], 'u', (i - 1) % kBadges + 1, scope);
        if (background == NULL || badge == NULL) return fail("frame pictures");
        VipsImage* withPhoto = NULL;
        VipsImage* frame = NULL;
        if (vips_insert(background, photo, &withPhoto, 1, 1, NULL)) return fail("insert photo");
        vips_object_local(scope, withPhoto);
        if (vips_insert(withPhoto, badge, &frame, 111, 9, NULL)) return fail("insert badge");
        vips_object_local(scope, frame);
        frames[i - 1] = frame;
    }
    VipsImage* joined = NULL;
    if (vips_arrayjoin(frames, &joined, kFrames, "across", 1, NULL)) return fail("arrayjoin");
    vips_object_local(scope, joined);
    VipsImage* animation = NULL;
    if (vips_copy(joined, &animation, NULL)) return fail("copy");
    vips_object_local(scope, animation);
    vips_image_set_int(animation, "page-height", kPage);
    int delays[kFrames];
    for (int i = 0; i < kFrames; ++i) delays[i] = kDelayMs;
    vips_image_set_array_int(animation, "delay", delays, kFrames);
    vips_image_set_int(animation, "loop", 0);
    if (vips_gifsave(animation, argv[3], NULL)) return fail("gifsave");
    g_object_unref(scope);
    vips_shutdown();
    return 0;
}
