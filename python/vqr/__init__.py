"""The flat (continuous uniform) distribution, exact to the bit: numpy ufuncs
over the vqr library's quantiles, CDFs and density.

    >>> import vqr
    >>> vqr.cdf_flat_Pinv(0.25, 10, 2)
    8.0
"""

from ._ufuncs import cdf_flat_P, cdf_flat_Pinv, cdf_flat_Q, cdf_flat_Qinv, pdf_flat

__all__ = ["cdf_flat_Pinv", "cdf_flat_Qinv", "cdf_flat_P", "cdf_flat_Q", "pdf_flat"]
__version__ = "@PROJECT_VERSION@"
