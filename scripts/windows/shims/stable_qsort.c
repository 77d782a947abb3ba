/* A stable merge sort with qsort's interface, compiled into the Windows build of
 * libimagequant in place of the C library's qsort (-Dqsort=liq_stable_qsort).
 *
 * libimagequant sorts its palette by popularity and its colours by distance with qsort, and
 * several entries often compare equal. glibc's qsort is a merge sort, so on Linux equal entries
 * keep their order; msvcrt's is a quicksort that does not, so the same picture got a palette in
 * another order, and another GIF, on Windows. A stable sort has one result for a given
 * comparison, whichever stable sort it is, so this one gives the Linux build's palettes. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

static void merge_sort(char* base, size_t count, size_t size,
                       int (*compare)(const void*, const void*), char* scratch) {
    if (count < 2) return;
    size_t left_count = count / 2, right_count = count - left_count;
    char* left = base;
    char* right = base + left_count * size;
    merge_sort(left, left_count, size, compare, scratch);
    merge_sort(right, right_count, size, compare, scratch);
    char* out = scratch;
    while (left_count > 0 && right_count > 0) {
        if (compare(left, right) <= 0) {  /* the left one first when equal: stable */
            memcpy(out, left, size);
            left += size;
            --left_count;
        } else {
            memcpy(out, right, size);
            right += size;
            --right_count;
        }
        out += size;
    }
    memcpy(out, left, left_count * size);
    /* What is left of the right half is already in place. */
    memcpy(base, scratch, (count - right_count) * size);
}

void liq_stable_qsort(void* base, size_t count, size_t size,
                      int (*compare)(const void*, const void*)) {
    if (count < 2 || size == 0) return;
    if (count > SIZE_MAX / size) abort();
    char* scratch = malloc(count * size);
    if (!scratch) abort();  /* qsort cannot fail; libimagequant's sorts are of a few kB */
    merge_sort(base, count, size, compare, scratch);
    free(scratch);
}
