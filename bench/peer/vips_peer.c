// The libvips peer of bench/quality.sh, in one process: the avatar's exact frames, as PNG
// files FRAMES_DIR/01.png ... 30.png, joined into one tall image of 144-pixel pages and
// saved by gifsave (cgif, libimagequant), a tenth of a second each, looping.
//
//   vantrel-quality-vips-peer FRAMES_DIR OUT.gif
#include <stdio.h>
#include <vips/vips.h>

enum { kFrames = 30, kPage = 144, kDelayMs = 100 };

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

static VipsImage* load(const char* dir, int number, VipsObject* scope) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%02d.png", dir, number);
    VipsImage* file = vips_image_new_from_file(path, NULL);
    if (file == NULL) return NULL;
    vips_object_local(scope, file);
    VipsImage* image = vips_image_copy_memory(file);
    if (image == NULL) return NULL;
    vips_object_local(scope, image);
    return rgb(image, scope);
}

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return fail("init");
    if (argc != 3) {
        fprintf(stderr, "usage: %s FRAMES_DIR OUT.gif\n", argv[0]);
        return 2;
    }
    VipsObject* scope = VIPS_OBJECT(vips_image_new());
    VipsImage* frames[kFrames];
    for (int i = 1; i <= kFrames; ++i) {
        frames[i - 1] = load(argv[1], i, scope);
        if (frames[i - 1] == NULL) return fail("frame");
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
    // Into memory, then the file: gifsave's own file target fails here with EBADF.
    void* bytes = NULL;
    size_t size = 0;
    if (vips_gifsave_buffer(animation, &bytes, &size, NULL)) return fail("gifsave");
    FILE* out = fopen(argv[2], "wb");
    if (out == NULL || fwrite(bytes, 1, size, out) != size || fclose(out) != 0) return fail("write");
    g_free(bytes);
    g_object_unref(scope);
    vips_shutdown();
    return 0;
}
