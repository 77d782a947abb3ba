/* The web module's interface: what the page's worker calls. Plain C, so that the JavaScript
 * side needs only numbers and the module's memory.
 *
 * Every int is 32 bits; every pointer handed out is the caller's to release with the
 * function named beside it. One thread at a time. */
#ifndef VANTREL_WEB_VANTREL_H
#define VANTREL_WEB_VANTREL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Why something could not be done; the reason's text (English) says more. */
enum vantrel_error {
    VANTREL_OK = 0,
    VANTREL_NOT_A_PICTURE = 1,  /* the bytes give no picture */
    VANTREL_SQUARE_OUTSIDE = 2, /* the crop's square does not lie inside the picture */
    VANTREL_NO_MEMORY = 3,
    VANTREL_ARTWORK_MISSING = 4, /* the module's artwork cannot be read */
    VANTREL_COMPOSER_FAILED = 5, /* the GIF composer refused a frame or the stream */
    VANTREL_BAD_OPTIONS = 6,     /* an option out of its range */
};

enum vantrel_fit { VANTREL_FIT_STRETCH = 0, VANTREL_FIT_CROP = 1 };
enum vantrel_quality { VANTREL_QUALITY_CLASSIC = 0, VANTREL_QUALITY_HIGH = 1 };

/* A square of the upright picture, in its pixels. */
typedef struct vantrel_square {
    int left;
    int top;
    int size;
} vantrel_square;

/* How the avatar is made. All zero: the classic avatar, the whole picture stretched. */
typedef struct vantrel_options {
    int fit;               /* enum vantrel_fit */
    vantrel_square square; /* with VANTREL_FIT_CROP; a size of 0 takes the centred square */
    int quality;           /* enum vantrel_quality */
    int optimize;          /* 1: frames after the first store only what changed (compact file) */
    int dither;            /* 1: dithered (ordered in classic quality, diffusion in high) */
    int interlace;         /* 1: every image stored interlaced */
    int size;              /* the avatar's side, 48 to 512; 0: the classic 144 */
    int delay;             /* each frame's hundredths of a second, 2 to 100; 0: the classic 10 */
    int badge;             /* 0: the badges in turn; -1: none; N: badge N on every frame */
} vantrel_options;

/* The outcome of a call: an error and its reason, or bytes. */
typedef struct vantrel_result vantrel_result;
int vantrel_result_error(const vantrel_result* result);          /* enum vantrel_error */
const char* vantrel_result_reason(const vantrel_result* result); /* "" on success */
const unsigned char* vantrel_result_bytes(const vantrel_result* result);
size_t vantrel_result_size(const vantrel_result* result);
void vantrel_result_free(vantrel_result* result);

/* The artwork: the folder that holds img/, or "" (or null) for the module's own, drawn when it
 * is opened, the same pixels as the program's img/ (and at another size when an avatar asks
 * for one). */
typedef struct vantrel_artwork vantrel_artwork;
vantrel_artwork* vantrel_artwork_open(const char* folder);
void vantrel_artwork_close(vantrel_artwork* artwork);

/* Called as each of the avatar's frames (1..count) goes to the composer. */
typedef void (*vantrel_progress)(int frame, int count, void* context);

/* Makes the avatar of the picture file's bytes: the bytes of a looping GIF (144 x 144 unless
 * the options choose another size), the same as `vantrel-cli make` writes with the same
 * options. `progress` may be null. */
vantrel_result* vantrel_make_avatar(vantrel_artwork* artwork, const unsigned char* picture, size_t size,
                                    const vantrel_options* options, vantrel_progress progress, void* context);

/* A picture opened for the panel, kept decoded while the user moves its square. */
typedef struct vantrel_picture vantrel_picture;
/* Null when the bytes give no picture; the reason in *failure then (may be null). */
vantrel_picture* vantrel_picture_open(const unsigned char* bytes, size_t size, vantrel_result** failure);
int vantrel_picture_width(const vantrel_picture* picture); /* upright */
int vantrel_picture_height(const vantrel_picture* picture);
void vantrel_picture_close(vantrel_picture* picture);

/* The 144 x 144 panel as the window shows it after an open: background frame 1, the picture
 * (none when null) in the avatar's place as the options fit it, badge 1; RGBA bytes, rows
 * top-down. */
vantrel_result* vantrel_panel(vantrel_artwork* artwork, vantrel_picture* picture,
                              const vantrel_options* options);

/* The window's crop arithmetic on a width x height picture: the centred square; the square
 * after a drag of (dx, dy) pixels of the avatar's place (the picture follows the pointer);
 * after `steps` of the wheel (positive: zooming in, a tenth a step). */
void vantrel_centred_square(int width, int height, vantrel_square* square);
void vantrel_moved_square(vantrel_square* square, int dx, int dy, int width, int height);
void vantrel_zoomed_square(vantrel_square* square, int steps, int width, int height);

/* The name the window proposes for the animation of a picture of that (UTF-8) name, in a
 * buffer to release with vantrel_free. */
char* vantrel_proposed_name(const char* picture_name);
/* The formats this module reads, "BMP, JPEG, ..." (static; not to be released). */
const char* vantrel_format_names(void);
/* The largest picture file read, in bytes. */
double vantrel_max_picture_bytes(void);
void vantrel_free(void* pointer);

#ifdef __cplusplus
}
#endif

#endif
