#include "native/call_thunk.h"

#include <bit>

namespace zor {

void NativeCall::AddDouble(double number) {
    using AsWords = std::array<uintptr_t, sizeof(double) / sizeof(uintptr_t)>;
    for (const uintptr_t word : std::bit_cast<AsWords>(number)) AddWord(word);
}

#ifdef _WIN64

static_assert(offsetof(NativeCall, Result) == 16 && offsetof(NativeCall, Words) == 48 && NativeCall::kMaxWords == 15);

// There is one calling convention, and the caller cleans up, so all the words are always passed. The
// first four go in both kinds of register: only the function knows which it reads.
asm(R"(
    .text
    .globl CallThroughThunk
    .seh_proc CallThroughThunk
CallThroughThunk:
    push %rbx
    .seh_pushreg %rbx
    sub $128, %rsp
    .seh_stackalloc 128
    .seh_endprologue
    mov %rcx, %rbx
    mov $15, %ecx
1:  mov 40(%rbx,%rcx,8), %rax   # Words[rcx - 1]
    mov %rax, -8(%rsp,%rcx,8)
    loop 1b
    mov (%rsp), %rcx
    mov 8(%rsp), %rdx
    mov 16(%rsp), %r8
    mov 24(%rsp), %r9
    movq %rcx, %xmm0
    movq %rdx, %xmm1
    movq %r8, %xmm2
    movq %r9, %xmm3
    call *8(%rbx)               # Function
    mov %rax, 16(%rbx)          # Result
    movsd %xmm0, (%rbx)         # FloatResult
    add $128, %rsp
    pop %rbx
    ret
    .seh_endproc
)");

#else

static_assert(offsetof(NativeCall, Function) == 8 && offsetof(NativeCall, Words) == 28);

// The spare room is for a function that takes more arguments than it was given, and writes to them.
// A float result is taken off the FPU stack even if nobody wants it, or that stack would fill up.
asm(R"(
    .text
    .globl _CallThroughThunk
_CallThroughThunk:
    push %ebp
    mov %esp, %ebp
    push %ebx
    mov 8(%ebp), %ebx
    mov 24(%ebx), %ecx          # WordCount
    shl $2, %ecx
    sub $256, %esp              # spare room
    sub %ecx, %esp
    and $-16, %esp              # aligned once the arguments are on it
    add %ecx, %esp
    mov %esp, 16(%ebx)          # StackBefore
    jecxz 2f
1:  pushl 24(%ebx,%ecx)         # Words[ecx / 4 - 1]
    sub $4, %ecx
    jnz 1b
2:  call *8(%ebx)               # Function
    mov %esp, 20(%ebx)          # StackAfter
    lea -4(%ebp), %esp
    mov %eax, 12(%ebx)          # Result
    fxam
    fnstsw %ax
    and $0x45, %ah
    cmp $0x41, %ah              # is the FPU stack empty?
    je 3f
    fstpl (%ebx)                # FloatResult
3:  pop %ebx
    pop %ebp
    ret
)");

#endif

}  // namespace zor
