// Status byte lists for the status dispatch and for the explicit
// instantiations: X(v) once for every byte v of a range. A
// switch needs its case labels spelled out, hence macros.
#pragma once

#define VARNOCK_STATUSES_4(X, v) X(v) X(v + 1) X(v + 2) X(v + 3)
#define VARNOCK_STATUSES_16(X, v) \
  VARNOCK_STATUSES_4(X, v)        \
  VARNOCK_STATUSES_4(X, v + 4) VARNOCK_STATUSES_4(X, v + 8) VARNOCK_STATUSES_4(X, v + 12)
#define VARNOCK_STATUSES_32(X, v) VARNOCK_STATUSES_16(X, v) VARNOCK_STATUSES_16(X, v + 16)

// The explicit instantiations of a body split by quarter, declared: M(kind,
// White, EnPassant) for the four quarters.
#define VARNOCK_FOR_EACH_QUARTER(M, kind) \
  M(kind, false, false) M(kind, false, true) M(kind, true, false) M(kind, true, true)

// Black to move (0..31) and white to move (32..63).
#define VARNOCK_LOWER32_STATUSES(X) VARNOCK_STATUSES_32(X, 0)
#define VARNOCK_UPPER32_STATUSES(X) VARNOCK_STATUSES_32(X, 32)

// The statuses a root position can have: the root dispatch covers these
// only, and every root status the corpus accepts is among them.
#define VARNOCK_ROOT_STATUSES(X) \
  X(0)                           \
  X(3) X(7) X(11) X(12) X(15) X(16) X(31) VARNOCK_STATUSES_16(X, 32) X(48) X(51) X(55) X(59) X(63)

#define VARNOCK_STATUS_LIST_ITEM(v) static_cast<unsigned char>(v),

// The root statuses as data.
inline constexpr unsigned char kRootDispatchStatuses[] = {
    VARNOCK_ROOT_STATUSES(VARNOCK_STATUS_LIST_ITEM)};
