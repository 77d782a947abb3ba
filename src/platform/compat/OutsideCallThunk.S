/*
 * std::int32_t vantrel_outside_call(const void* function,       rdi
 *                                   const std::int32_t* args,   rsi  (at least six readable)
 *                                   std::size_t count,          rdx
 *                                   std::int64_t* stackMoved);  rcx
 *
 * Calls `function` with `count` 32-bit arguments the System V way: the first six in rdi,
 * rsi, rdx, rcx, r8, r9, the rest on the stack (last pushed first, each in an 8-byte slot),
 * with the stack 16-byte aligned at the call. The stack pointer at the call is kept in rbx,
 * which the callee must preserve; after the call *stackMoved gets rsp minus that value, 0
 * for a function that removed exactly what it should (nothing, on this ABI). The stack is
 * then restored from the frame pointer, so a function that moved it does not harm us.
 */
    .text
    .globl vantrel_outside_call
    .hidden vantrel_outside_call
    .type vantrel_outside_call, @function
    .p2align 4
vantrel_outside_call:
    .cfi_startproc
    endbr64
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    pushq %rbx
    .cfi_offset %rbx, -24
    pushq %r12
    .cfi_offset %r12, -32
    pushq %r13
    .cfi_offset %r13, -40
    pushq %r14
    .cfi_offset %r14, -48
    movq %rdi, %r12            /* the function */
    movq %rsi, %r13            /* the arguments */
    movq %rcx, %r14            /* where the difference goes */

    /* Stack arguments: count - 6 of them. Five pushes so far keep rsp 16-aligned; an odd
     * number of slots gets one slot of padding first. */
    movq %rdx, %rcx
    subq $6, %rcx
    jbe 2f
    testq $1, %rcx
    jz 1f
    subq $8, %rsp
1:  movslq -4(%r13,%rdx,4), %rax
    pushq %rax
    decq %rdx
    cmpq $6, %rdx
    ja 1b
2:  movslq 0(%r13), %rdi
    movslq 4(%r13), %rsi
    movslq 8(%r13), %rdx
    movslq 12(%r13), %rcx
    movslq 16(%r13), %r8
    movslq 20(%r13), %r9
    xorl %eax, %eax            /* no vector registers carry arguments */
    movq %rsp, %rbx            /* the stack as the function must leave it */
    call *%r12
    movq %rsp, %rdx
    subq %rbx, %rdx
    movq %rdx, (%r14)

    leaq -32(%rbp), %rsp
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size vantrel_outside_call, .-vantrel_outside_call

    .section .note.GNU-stack,"",@progbits
