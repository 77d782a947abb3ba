/* Functions for the stack check of outside calls, built for the tests only. */
    .text

/* Returns 0 when the stack was 16-byte aligned at the call (rsp + 8 a multiple of 16 on
 * entry), else the misalignment. */
    .globl vantrel_test_stack_alignment
    .type vantrel_test_stack_alignment, @function
vantrel_test_stack_alignment:
    leaq 8(%rsp), %rax
    andl $15, %eax
    ret
    .size vantrel_test_stack_alignment, .-vantrel_test_stack_alignment

/* Removes 8 bytes more than it should: the stack ends 8 bytes higher. */
    .globl vantrel_test_pops_eight
    .type vantrel_test_pops_eight, @function
vantrel_test_pops_eight:
    movl $1, %eax
    ret $8
    .size vantrel_test_pops_eight, .-vantrel_test_pops_eight

/* Leaves 8 bytes behind: the stack ends 8 bytes lower. */
    .globl vantrel_test_leaves_eight
    .type vantrel_test_leaves_eight, @function
vantrel_test_leaves_eight:
    popq %rcx
    subq $8, %rsp
    pushq %rcx
    movl $2, %eax
    ret
    .size vantrel_test_leaves_eight, .-vantrel_test_leaves_eight

    .section .note.GNU-stack,"",@progbits
