! Independent reference for the fixed-column formatter, a sweep over many values:
! gfortran 12 (Debian 12.2.0) printed format_sweep.out from this program
! (gfortran format_sweep.f90 && ./a.out > format_sweep.out). Each line holds the
! value's bits in hex, then the value written with each edit descriptor between bars.
program sweep
  implicit none
  integer, parameter :: n = 1600
  integer :: i, k
  integer(8) :: bits
  real(8) :: x, u, v
  integer :: seed(8)
  seed = 12345
  call random_seed(put=seed)
  do i = 1, n
    call random_number(u)
    call random_number(v)
    k = mod(i, 8)
    select case (k)
    case (0)      ! any magnitude from 1e-12 to 1e12
      x = 10.0d0 ** (24.0d0 * u - 12.0d0)
    case (1)      ! three-decimal values, many of them near ties after rounding
      x = real(int(u * 2000000.0d0), 8) / 1000.0d0
    case (2)      ! exact binary ties at several positions
      x = real(int(u * 4096.0d0) * 2 + 1, 8) / 2.0d0 ** (1 + int(v * 12.0d0))
    case (3)      ! near the G-form boundaries 0.1 and 10**d
      x = 0.1d0 * (1.0d0 + (u - 0.5d0) * 1.0d-4)
      if (v > 0.5d0) x = 10.0d0 ** int(1.0d0 + v * 6.0d0) * (1.0d0 + (u - 0.5d0) * 1.0d-5)
    case (4)      ! small integers as reals
      x = real(int(u * 100000.0d0), 8)
    case (5)      ! single-precision values
      x = real(real(10.0d0 ** (12.0d0 * u - 6.0d0), 4), 8)
    case (6)      ! tiny and huge
      x = 10.0d0 ** (600.0d0 * u - 300.0d0)
    case default  ! values that round to zero in the F fields
      x = u * 1.0d-3
    end select
    if (v < 0.4d0) x = -x
    bits = transfer(x, bits)
    write(*, '(Z16.16," |",F10.3,"|",F8.0,"|",F6.4,"|",E12.5,"|",E9.2,"|",1PE12.4,"|",0P,G12.5,"|",G10.3,"|")') &
      bits, x, x, x, x, x, x, x, x
  end do
end program
