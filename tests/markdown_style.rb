# SPDX-License-Identifier: MIT
# The Markdown style of the sources, for mdl: every rule but those the docs
# depart from on purpose: long lines of prose, the few HTML entities and
# tags of the formulas, indented shell sessions beside fenced code, and
# ordered lists numbered as they read.
all
exclude_rule 'MD013'
exclude_rule 'MD033'
exclude_rule 'MD046'
rule 'MD029', :style => :ordered
