/* A small library for the tests of outside calls: functions whose results show that every
 * argument arrived, in order and with its sign. Built for the tests only. */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT int32_t vantrel_test_add(int32_t a, int32_t b) {
    return a + b;
}

/* Built a second time as a stranger's library planted under the name of a carried one:
 * the same functions, another answer. */
EXPORT int32_t vantrel_test_answer(void) {
#ifdef VANTREL_TEST_PLANTED
    return 13;
#else
    return 42;
#endif
}

/* The arguments as the digits of a decimal number, first argument first. */
EXPORT int32_t vantrel_test_digits7(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                    int32_t g) {
    return ((((((a * 10 + b) * 10 + c) * 10 + d) * 10 + e) * 10 + f) * 10) + g;
}

EXPORT int32_t vantrel_test_digits9(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                    int32_t g, int32_t h, int32_t i) {
    return vantrel_test_digits7(a, b, c, d, e, f, g) * 100 + h * 10 + i;
}
