#!/usr/bin/env bash
# ansible-playbook --syntax-check of the rollout playbook and of its on-store
# task file (through a play that imports it, as a task file is no playbook),
# then ansible-lint without the network, from a directory of its own so that
# no ansible.cfg of the caller applies.
#   tests/fleet/check_playbook.sh PLAYBOOK_DIR
set -euo pipefail
playbook_dir=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/playbook-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export ANSIBLE_HOME=$work/ansible-home ANSIBLE_LOCAL_TEMP=$work/tmp

ansible-playbook --syntax-check -i localhost, "$playbook_dir/upgrade-stores.yml"
cat > on-store-check.yml << YML
- name: Load the on-store task file
  hosts: all
  gather_facts: false
  tasks:
    - name: The on-store tasks
      ansible.builtin.import_tasks: $playbook_dir/tasks/on-store.yml
YML
ansible-playbook --syntax-check -i localhost, on-store-check.yml
ansible-lint --offline --nocolor --project-dir "$playbook_dir" -c "$playbook_dir/.ansible-lint" \
    "$playbook_dir/upgrade-stores.yml" "$playbook_dir/tasks/central.yml" "$playbook_dir/tasks/on-store.yml"
