#!/bin/bash
# The work units of a run as a Slurm job array: array task k runs line k of the
# plan (norvane-units plan ... > units.txt), and writes unit-FIRST.json. Submit the
# array, then the merge, which starts once every unit has ended well:
#
#   norvane-units plan --unit-windows 1000 --start ... --max-windows 100000 --sieve-depth 1e10 > units.txt
#   job=$(sbatch --parsable --array=1-$(wc -l < units.txt) slurm_units.sbatch units.txt)
#   sbatch --dependency=afterok:$job --wrap 'norvane-units merge -o merged.txt unit-*.json'
#
# A task that is preempted or requeued goes on from its checkpoint.
#SBATCH --job-name=norvane-unit
#SBATCH --cpus-per-task=4
#SBATCH --requeue
#SBATCH --output=unit-%a.log
set -euo pipefail

plan=${1:-units.txt}
checkpoint=unit-${SLURM_ARRAY_TASK_ID}.checkpoint
if [ -e "$checkpoint" ]; then
  exec norvane-cli --resume "$checkpoint" --threads "${SLURM_CPUS_PER_TASK:-1}" --quiet
fi
line=$(sed -n "${SLURM_ARRAY_TASK_ID}p" "$plan")
# The plan quotes what the shell must keep together.
eval "exec norvane-cli $line --checkpoint \"\$checkpoint\" --threads \"\${SLURM_CPUS_PER_TASK:-1}\" --quiet"
